// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "contract/EncoderCommand.h"
#include "engine/FrameSize.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QStringList>
#include <optional>

// Turns a designed command into one the installed encoder runs: codec names it lacks are
// replaced, frame sizes its codec cannot take become the closest it can, a fixed frame size
// takes the picture with its shape kept, portable device files get the H.264 profile and
// frame rate the devices play, a designed H.264 level too low for the frame size and rate is
// raised to the lowest that fits, and a trim seeks on the input. Everything else passes
// unchanged. Pure functions of their inputs.
namespace OptionAdaptation
{

struct Trim {
    double start = 0;
    double length = 0;
};

// What is known of the source before the run.
struct SourceFacts {
    std::optional<FrameSize> size;
    std::optional<double> frameRate;
    double sampleAspect = 1; // pixel width over height; 1 when the source does not say
};

struct Adapted {
    EncoderCommand command;
    QStringList changes; // one line per change, for the run log
    std::optional<Trim> trim;
    // Set when the result depends on source facts that were not given.
    bool needsSource = false;
};

// The scale filter's size that makes the source's own frame size even.
inline constexpr char kEvenScaleSize[] = "trunc(iw/2)*2:trunc(ih/2)*2";

// True when adapting depends on the encoder's list of codecs.
bool needsEncoderList(const EncoderCommand& command);

// H.263 takes only these sizes.
inline constexpr FrameSize kH263Sizes[] = {
    {128, 96}, {176, 144}, {352, 288}, {704, 576}, {1408, 1152}};

// The H.263 size nearest to the wanted one (by area, scale-invariant).
FrameSize nearestH263Size(const FrameSize& wanted);

// Bands narrower than this share of the frame are not worth their pixels: a picture this close
// to the frame's shape fills it, stretched by no more than that.
inline constexpr double kShapeTolerance = 0.03;

// Where a picture of the given display aspect goes in a frame: scaled to fit with its shape
// kept (even sizes), centred on even offsets.
struct PictureFit {
    FrameSize picture;
    int x = 0;
    int y = 0;
    // True when the picture fills the frame within kShapeTolerance.
    bool fills(const FrameSize& frame) const;
};
PictureFit fitPicture(double displayAspect, const FrameSize& frame);

// The even size closest to the wanted one with its aspect kept.
FrameSize evenSize(const FrameSize& wanted);
// The MPEG-1 frame rate nearest to a rate, as "-r" writes it; empty when the rate is one.
QByteArray mpeg1FrameRate(double rate);

// encoders: the codec names the encoder offers; source: what is known of the source, when
// anything.
Adapted adapt(const EncoderCommand& command, const QSet<QByteArray>& encoders,
              const SourceFacts& source = {});

} // namespace OptionAdaptation
