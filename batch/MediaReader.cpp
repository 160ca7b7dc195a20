// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/MediaReader.h"

#include "batch/StreamCopy.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <cerrno>
#include <deque>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace MediaReader
{
namespace
{

constexpr int kBufferBytes = 64 * 1024;

// av_strerror() writes a general text even for a code it does not know, so its return value can be
// ignored.
QByteArray errorText(int error)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return QByteArray(text);
}

// The libraries' read callback. The end of the file must be told as AVERROR_EOF, not as read()'s
// 0, and a read interrupted by a signal is tried again instead of ending the input.
int readDescriptor(void* opaque, uint8_t* buffer, int size)
{
    const int fd = *static_cast<int*>(opaque);
    ssize_t n;
    do {
        n = ::read(fd, buffer, size_t(size));
    } while (n < 0 && errno == EINTR);
    if (n == 0)
        return AVERROR_EOF;
    return n < 0 ? AVERROR(errno) : int(n);
}

// The libraries' seek callback. AVSEEK_SIZE asks for the size without moving; only a regular file
// has one to give. AVSEEK_FORCE is a flag added to whence that lseek() does not know, so it is
// masked out.
int64_t seekDescriptor(void* opaque, int64_t offset, int whence)
{
    const int fd = *static_cast<int*>(opaque);
    if (whence == AVSEEK_SIZE) {
        struct stat st = {};
        return fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? int64_t(st.st_size) : -1;
    }
    const off_t at = lseek(fd, off_t(offset), whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : int64_t(at);
}

// An input read from a descriptor: no name is ever taken for a protocol or a pattern.
struct Input {
    // The callbacks hold this member's address, so an Input must stay where it is once opened.
    int fd = -1;
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    int video = -1;
    int audio = -1;

    // The format goes first, as it still refers to io. With custom I/O it leaves io to its owner,
    // so the buffer and the context are freed here. The buffer is taken from io because the
    // libraries may have replaced the one open() allocated.
    ~Input()
    {
        avformat_close_input(&format);
        if (io)
            av_freep(&io->buffer);
        avio_context_free(&io);
    }

    // 0, or the libraries' error.
    int open(int descriptor)
    {
        fd = descriptor;
        auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferBytes));
        // A pipe cannot seek. It then gets no seek callback, and the libraries read it strictly
        // forward.
        const bool seekable = lseek(fd, 0, SEEK_CUR) >= 0;
        io = avio_alloc_context(buffer, kBufferBytes, 0, &fd, readDescriptor, nullptr,
                                seekable ? seekDescriptor : nullptr);
        format = avformat_alloc_context();
        if (!buffer || !io || !format)
            return AVERROR(ENOMEM);
        format->pb = io;
        format->flags |= AVFMT_FLAG_CUSTOM_IO;
        // On failure this frees the context and sets format to null, so the destructor has no
        // format left to close.
        if (int error = avformat_open_input(&format, "", nullptr, nullptr); error < 0)
            return error;
        // This may read packets to learn the codecs' parameters; the libraries hold them back and
        // av_read_frame() still returns them.
        if (int error = avformat_find_stream_info(format, nullptr); error < 0)
            return error;
        // "-map 0:v:0? -map 0:a:0?": the first of each kind, by their order in the file.
        for (unsigned i = 0; i < format->nb_streams; ++i) {
            // An attached picture, such as cover art in a music file, is not taken as video: a
            // file with only that and sound has no video stream here.
            const AVMediaType type = format->streams[i]->codecpar->codec_type;
            if (type == AVMEDIA_TYPE_VIDEO && video < 0 &&
                !(format->streams[i]->disposition & AV_DISPOSITION_ATTACHED_PIC))
                video = int(i);
            else if (type == AVMEDIA_TYPE_AUDIO && audio < 0)
                audio = int(i);
        }
        return 0;
    }

    // start_time counts in units of AV_TIME_BASE, a millionth of a second: 1400000 is 1.4 s. An
    // unknown start counts as 0.
    double startSeconds() const
    {
        return format->start_time == AV_NOPTS_VALUE ? 0 : double(format->start_time) / AV_TIME_BASE;
    }

    // The facts the streams' parameters give.
    MediaFacts streamFacts() const
    {
        // contentSeconds and picture stay unset here: applyReach() and decodeFirstFrame() fill
        // them from packets.
        MediaFacts facts;
        facts.format = format->iformat->name;
        if (format->duration != AV_NOPTS_VALUE && format->duration > 0)
            facts.headerSeconds = double(format->duration) / AV_TIME_BASE;
        if (video >= 0)
            facts.videoCodec =
                QString::fromLatin1(avcodec_get_name(format->streams[video]->codecpar->codec_id));
        if (audio >= 0) {
            const AVCodecParameters* p = format->streams[audio]->codecpar;
            facts.audioCodec = QString::fromLatin1(avcodec_get_name(p->codec_id));
            facts.audioRate = p->sample_rate;
            char channels[64] = {};
            if (av_channel_layout_describe(&p->ch_layout, channels, sizeof channels) > 0)
                facts.audioChannels = QString::fromLatin1(channels);
        }
        return facts;
    }
};

// How far the packets of the chosen streams reach, from the file's start.
struct Reach {
    std::optional<double> end;
    bool videoData = false;
    bool audioData = false;

    void add(const AVPacket& packet, const AVStream& stream)
    {
        // The time shown is preferred, the decoding time stands in for it, and a packet with
        // neither adds nothing to the reach.
        const int64_t at = packet.pts != AV_NOPTS_VALUE ? packet.pts : packet.dts;
        if (at == AV_NOPTS_VALUE)
            return;
        // A packet at 90000 lasting 3000 in a time base of 1/90000 ends at 93000/90000, about 1.03
        // s.
        const double seconds = double(at + packet.duration) * av_q2d(stream.time_base);
        // The largest end is kept, not the last one: video packets come in decoding order, so the
        // last read need not be the last shown.
        if (!end || seconds > *end)
            end = seconds;
    }
};

struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
using Packet = std::unique_ptr<AVPacket, PacketFree>;
// Packets read ahead of their use, in the order they were read.
using Packets = std::deque<Packet>;

// Reads every packet, those read ahead first, handing those of the chosen streams to use; a
// read error ends the reading as the end of the file does, as the encoder takes it.
template <typename Use> int readThrough(Input& input, Reach& reach, Use use, Packets ahead = {})
{
    // Returns 0 to go on or a negative error to stop. A packet without a time still marks its
    // stream as having data.
    auto take = [&](const AVPacket& packet) {
        const int index = packet.stream_index;
        if (index != input.video && index != input.audio)
            return 0;
        reach.add(packet, *input.format->streams[index]);
        (index == input.video ? reach.videoData : reach.audioData) = true;
        return use(packet);
    };
    // These packets have already left the demuxer and would be lost if they were not handed on
    // before the next read.
    for (; !ahead.empty(); ahead.pop_front()) {
        if (int error = take(*ahead.front()); error < 0)
            return error;
    }
    Packet packet(av_packet_alloc());
    if (!packet)
        return AVERROR(ENOMEM);
    while (av_read_frame(input.format, packet.get()) >= 0) {
        const int error = take(*packet);
        // The packet is released before the error is looked at, so use() must take its own
        // reference to anything it keeps.
        av_packet_unref(packet.get());
        if (error < 0)
            return error;
    }
    return 0;
}

void applyReach(MediaFacts& facts, const Reach& reach, double start)
{
    // Timestamps need not begin at zero: an end at 11.4 s with a start of 1.4 s gives 10 s of
    // content. Without any timed packet the length is left as it was.
    if (reach.end)
        facts.contentSeconds = *reach.end - start;
    // A stream that gave no packet holds nothing; one that gave silence is a stream.
    if (!reach.videoData)
        facts.videoCodec.clear();
    if (!reach.audioData) {
        facts.audioCodec.clear();
        facts.audioRate = 0;
        facts.audioChannels.clear();
    }
}

struct CodecFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};

// The first frame of the video stream, decoded; 0, or why not. kept, when given, takes every
// packet read on the way, for a reading that goes on from the file's start.
int decodeFirstFrame(Input& input, OptionAdaptation::SourceFacts& picture, Packets* kept = nullptr)
{
    // The input must have a video stream; both callers refuse one without it first.
    const AVStream* stream = input.format->streams[input.video];
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!decoder)
        return AVERROR_DECODER_NOT_FOUND;
    std::unique_ptr<AVCodecContext, CodecFree> codec(avcodec_alloc_context3(decoder));
    Packet packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
    if (!codec || !packet || !frame)
        return AVERROR(ENOMEM);
    if (int error = avcodec_parameters_to_context(codec.get(), stream->codecpar); error < 0)
        return error;
    // With frame threading a decoder holds frames back while it takes in more packets; one thread
    // avoids that delay for a single frame.
    codec->thread_count = 1;
    if (int error = avcodec_open2(codec.get(), decoder, nullptr); error < 0)
        return error;
    // The packet read, kept or let go; false when there is no room to keep it.
    auto release = [&] {
        // No packet is allocated when nothing is kept, so an empty held means either that or a
        // failed allocation; !kept tells them apart.
        Packet held(kept ? av_packet_alloc() : nullptr);
        if (!held) {
            av_packet_unref(packet.get());
            return !kept;
        }
        av_packet_move_ref(held.get(), packet.get());
        kept->push_back(std::move(held));
        return true;
    };
    bool flushed = false;
    while (!flushed) {
        int read = av_read_frame(input.format, packet.get());
        // Packets of other streams are not decoded, but they are kept too, so that a copy does not
        // lose its first sound.
        if (read >= 0 && packet->stream_index != input.video) {
            if (!release())
                return AVERROR(ENOMEM);
            continue;
        }
        // At the end, what the decoder holds back.
        flushed = read < 0;
        // A null packet starts the drain, which gives up frames the decoder was delaying. A read
        // error is treated like the end of the file.
        const int sent = avcodec_send_packet(codec.get(), flushed ? nullptr : packet.get());
        // The packet is released only after sending, when the decoder has its own reference; moved
        // away earlier, it would reach the decoder empty.
        if (!flushed && !release())
            return AVERROR(ENOMEM);
        // Invalid data does not end the search: a damaged packet at the start is passed over and a
        // later one may give the frame.
        if (sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_INVALIDDATA)
            return sent;
        const int received = avcodec_receive_frame(codec.get(), frame.get());
        if (received == 0) {
            if (frame->width <= 0 || frame->height <= 0)
                return AVERROR_INVALIDDATA;
            picture.size = FrameSize{frame->width, frame->height};
            // The frame's own pixel shape wins over the stream's. If neither is known, the field
            // is left alone.
            const AVRational sar = frame->sample_aspect_ratio.num > 0 ? frame->sample_aspect_ratio
                                                                      : stream->sample_aspect_ratio;
            if (sar.num > 0 && sar.den > 0)
                picture.sampleAspect = av_q2d(sar);
            // The average rate is preferred, with the stream's base rate as the substitute:
            // 30000/1001 becomes about 29.97.
            const AVRational rate =
                stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
            if (rate.num > 0 && rate.den > 0)
                picture.frameRate = av_q2d(rate);
            return 0;
        }
        if (received != AVERROR(EAGAIN) && received != AVERROR_EOF)
            return received;
    }
    // The file ended, and the drained decoder had no frame to give.
    return AVERROR_EOF;
}

Outcome failed(const QByteArray& words)
{
    return {ReaderMessages::Ending::Failed, words};
}

// Freeing the context does not close its file, so that is done first. avio_closep() accepts a null
// pb, the case when the file was not opened or copy() has already closed it.
struct Output {
    AVFormatContext* format = nullptr;
    ~Output()
    {
        if (format)
            avio_closep(&format->pb);
        avformat_free_context(format);
    }
};

} // namespace

// Decodes one frame and does not read the file through, so the answer has no content length. A
// file without video fails here, though read() accepts it.
Outcome probe(int source)
{
    Input input;
    if (int error = input.open(source); error < 0)
        return failed(errorText(error));
    MediaFacts facts = input.streamFacts();
    if (input.video < 0)
        return failed("no video stream");
    if (int error = decodeFirstFrame(input, facts.picture); error < 0)
        return failed("no first frame: " + errorText(error));
    return {ReaderMessages::Ending::Done, factsText(facts)};
}

// Decodes nothing: the callback does no work, and readThrough() itself gathers the reach. A stream
// that is declared but gave no packet is dropped from the facts, which lets outputProblem() report
// it as missing.
Outcome read(int source)
{
    Input input;
    if (int error = input.open(source); error < 0)
        return failed(errorText(error));
    MediaFacts facts = input.streamFacts();
    Reach reach;
    if (int error = readThrough(input, reach, [](const AVPacket&) { return 0; }); error < 0)
        return failed(errorText(error));
    applyReach(facts, reach, input.startSeconds());
    return {ReaderMessages::Ending::Done, factsText(facts)};
}

// Moves the first video and sound streams into an MP4 without encoding them again. One pass over
// the source yields the output and both sets of facts, so neither file has to be read again to
// compare them.
Outcome copy(int source, const QByteArray& outputPath, const std::function<void()>& copying)
{
    Input input;
    if (int error = input.open(source); error < 0)
        return failed(errorText(error));
    MediaFacts facts = input.streamFacts();
    // The probe's findings first, in its words.
    if (input.video < 0)
        return failed("no video stream");
    // Decided before anything is opened for writing, so a NotCopied answer leaves outputPath
    // untouched.
    if (!facts.headerSeconds || !StreamCopy::refusal(facts).isEmpty() ||
        !StreamCopy::copiesSound(facts))
        return {ReaderMessages::Ending::NotCopied, factsText(facts)};
    // Decoding the first frame uses up packets. They are kept and replayed by readThrough(), since
    // the input may be a pipe that cannot go back to its start.
    Packets ahead;
    if (int error = decodeFirstFrame(input, facts.picture, &ahead); error < 0)
        return failed("no first frame: " + errorText(error));
    // Called only once the source has passed the checks and its first frame has been decoded.
    copying();
    Output output;
    // The format is named outright, so the ending of outputPath does not choose it.
    if (int error =
            avformat_alloc_output_context2(&output.format, nullptr, "mp4", outputPath.constData());
        error < 0)
        return failed(errorText(error));
    // Output streams in the order the command maps them: video, then sound.
    int mapped[2] = {input.video, input.audio};
    // Stays -1 for a source without sound; the packet callback does not read that entry, as
    // readThrough() passes on only the chosen streams.
    int outIndex[2] = {-1, -1};
    for (int k = 0; k < 2; ++k) {
        if (mapped[k] < 0)
            continue;
        const AVStream* in = input.format->streams[mapped[k]];
        AVStream* out = avformat_new_stream(output.format, nullptr);
        if (!out)
            return failed(errorText(AVERROR(ENOMEM)));
        if (int error = avcodec_parameters_copy(out->codecpar, in->codecpar); error < 0)
            return failed(errorText(error));
        // The source container's tag may mean nothing in MP4; 0 lets the muxer choose its own.
        out->codecpar->codec_tag = 0;
        // Only a wish: writing the header may change it, so the packets are rescaled to the time
        // base read from the stream afterwards.
        out->time_base = in->time_base;
        out->avg_frame_rate = in->avg_frame_rate;
        out->r_frame_rate = in->r_frame_rate;
        out->sample_aspect_ratio = in->sample_aspect_ratio;
        out->disposition = in->disposition;
        av_dict_copy(&out->metadata, in->metadata, AV_DICT_DONT_OVERWRITE);
        outIndex[k] = out->index;
    }
    av_dict_copy(&output.format->metadata, input.format->metadata, AV_DICT_DONT_OVERWRITE);
    // Flag 0 overwrites, so an encoder tag copied from the source gives way to the library that
    // wrote this file.
    av_dict_set(&output.format->metadata, "encoder", LIBAVFORMAT_IDENT, 0);
    if (int error = avio_open(&output.format->pb, outputPath.constData(), AVIO_FLAG_WRITE);
        error < 0)
        return failed(errorText(error));
    AVDictionary* options = nullptr;
    // Has the muxer move the index to the front at the end, so that playback can begin before the
    // whole file has arrived.
    av_dict_set(&options, "movflags", "+faststart", 0);
    const int header = avformat_write_header(output.format, &options);
    // Writing the header leaves the options it did not use in the dictionary, so it is freed
    // whether that succeeded or not.
    av_dict_free(&options);
    if (header < 0)
        return failed(errorText(header));

    const int64_t startOffset =
        input.format->start_time == AV_NOPTS_VALUE ? 0 : input.format->start_time;
    bool started[2] = {false, false};
    // The running sample position that av_rescale_delta() carries from one sound packet to the
    // next; it has to outlive each call of the callback.
    int64_t soundClock = AV_NOPTS_VALUE;
    // What went into the output, on the output's clock; reach below covers all that was read,
    // including packets dropped before a key frame.
    Reach written;
    Reach reach;
    const int copied = readThrough(
        input, reach,
        [&](const AVPacket& read) {
            const int k = read.stream_index == input.video ? 0 : 1;
            // As a stream copy does: nothing before the stream's first key frame.
            if (!started[k] && !(read.flags & AV_PKT_FLAG_KEY))
                return 0;
            // Each stream starts by itself, and from then on its packets pass whether they are key
            // frames or not.
            started[k] = true;
            const AVStream* in = input.format->streams[read.stream_index];
            AVStream* out = output.format->streams[outIndex[k]];
            // The packet read belongs to readThrough(), which releases it; the clone can have its
            // times changed and be given to the muxer.
            Packet packet(av_packet_clone(&read));
            if (!packet)
                return AVERROR(ENOMEM);
            // The source's start becomes the output's zero, as the encoder sets it.
            const int64_t shift = av_rescale_q(startOffset, AV_TIME_BASE_Q, in->time_base);
            if (packet->pts != AV_NOPTS_VALUE)
                packet->pts -= shift;
            if (packet->dts != AV_NOPTS_VALUE)
                packet->dts -= shift;
            const AVCodecParameters* par = in->codecpar;
            // The samples in this packet as the codec tells them; if it cannot, the stream's fixed
            // frame size is used. With neither, the packet takes the plain rescaling below.
            int samples = k == 1 ? av_get_audio_frame_duration2(in->codecpar, packet->size) : 0;
            if (k == 1 && samples == 0)
                samples = par->frame_size;
            if (k == 1 && packet->dts != AV_NOPTS_VALUE && par->sample_rate > 0 && samples > 0) {
                // Sound keeps its sample count exactly, as the encoder's copy keeps it, whatever
                // the source's coarser clock rounded.
                const int64_t duration =
                    av_rescale_q(packet->duration, in->time_base, out->time_base);
                // At 48000 Hz, packets of 1024 samples stamped 0, 21 and 43 in milliseconds become
                // 0, 1024 and 2048 in a base of 1/48000, where plain rescaling would give 0, 1008
                // and 2064. A jump beyond the rounding restarts the count from the source's time.
                packet->dts =
                    av_rescale_delta(in->time_base, packet->dts, AVRational{1, par->sample_rate},
                                     samples, &soundClock, out->time_base);
                // Sound packets are not reordered, so both times are the same.
                packet->pts = packet->dts;
                packet->duration = duration;
            } else {
                av_packet_rescale_ts(packet.get(), in->time_base, out->time_base);
            }
            packet->stream_index = outIndex[k];
            // The byte position was the source's and means nothing in the new file.
            packet->pos = -1;
            // Counted before writing, because av_interleaved_write_frame() takes over the
            // reference and leaves the packet blank.
            written.add(*packet, *out);
            (k == 0 ? written.videoData : written.audioData) = true;
            return av_interleaved_write_frame(output.format, packet.get());
        },
        std::move(ahead));
    if (copied < 0)
        return failed(errorText(copied));
    // Writes out what the muxer still holds and the index, without which the MP4 cannot be played.
    if (int error = av_write_trailer(output.format); error < 0)
        return failed(errorText(error));
    // Closed here and not left to the destructor, which would drop an error from the last flush.
    // It also nulls pb, so the destructor does not close it twice.
    if (int error = avio_closep(&output.format->pb); error < 0)
        return failed(errorText(error));
    applyReach(facts, reach, input.startSeconds());

    // The codecs and the picture are the source's, as nothing was encoded again. The content
    // length is cleared first, so that an output without timed packets does not inherit the
    // source's.
    MediaFacts out = facts;
    out.contentSeconds.reset();
    // The start is 0 because the packets were already shifted by the source's start.
    applyReach(out, written, 0);
    out.format = "mp4";
    return {ReaderMessages::Ending::Done, factsText(facts) + factsText(out, "out-")};
}

// Lists the encoders built into the linked library by their own names, not by codec, so several
// may serve the same codec. The iterator's state must begin as null.
QList<QByteArray> encoderNames()
{
    QList<QByteArray> names;
    void* at = nullptr;
    while (const AVCodec* codec = av_codec_iterate(&at)) {
        if (av_codec_is_encoder(codec))
            names.append(codec->name);
    }
    return names;
}

} // namespace MediaReader
