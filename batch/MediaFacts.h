#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// What reading a media file through (every packet copied to nowhere) tells of it.
struct MediaFacts {
    std::optional<double> headerSeconds;  // the length the file gives for itself
    std::optional<double> contentSeconds; // how far its packets reach
    QString videoCodec;                   // empty: no video stream that holds data
    QString audioCodec;                   // empty: no audio stream that holds data
    int audioRate = 0;                    // Hz
    QString audioChannels;                // the encoder's word: "mono", "stereo", ...
};

// The encoder's words for what it read, from the last lines of its log: the streams of its
// output (the copies of the input's), which of them held data ("video:12kB audio:0kB"), and
// the time its last packet reached ("time=00:00:03.06"). headerSeconds is left to the caller.
MediaFacts streamsOfReading(const QList<QByteArray>& lastLines);

// What is wrong with an output against its source: a stream the source has and the output
// lacks (video only when wanted), or a length not about the expected one. Empty when nothing.
QString outputProblem(const MediaFacts& source, const MediaFacts& output, double expectedSeconds,
                      bool videoWanted);
