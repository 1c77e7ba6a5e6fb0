/*
 * Turns a video file into RGBA pictures with the time of each. open builds the chain of demuxer
 * and decoder and notes the clip's timing; nextFrame then pulls one picture per call, feeding
 * packets as the decoder asks for them, and converts it. The FFmpeg state lives in Impl, which is
 * replaced by another open, while the error text is kept outside it. After the end or a decoding
 * error the ended flag makes further calls return false. openForPlayback wraps the first steps for
 * callers that want a single log line on failure.
 */
#include "platform/ffmpeg/ClipDecoder.h"

#include "engine/Log.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <filesystem>

namespace platform {

namespace {
std::string avError(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof buf);
    return buf;
}
} // namespace

struct ClipDecoder::Impl {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* scaler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int stream = -1;
    double timeBase = 0;
    double frameRate = 0;
    double duration = 0;
    bool drained = false; // the demuxer is at its end and the decoder has been told
    bool ended = false;
    // Counts the pictures handed out, to work out a time for those that carry no timestamp.
    long long framesOut = 0;

    // Also runs after an open that stopped halfway; the free calls accept null pointers, so
    // members not yet set do no harm.
    ~Impl() {
        sws_freeContext(scaler);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        if (format) avformat_close_input(&format);
    }
};

// Constructor and destructor are defined here because unique_ptr needs the complete Impl to delete
// it, and the header only declares it.
ClipDecoder::ClipDecoder() = default;
ClipDecoder::~ClipDecoder() = default;

int ClipDecoder::width() const {
    return impl_ && impl_->codec ? impl_->codec->width : 0;
}
int ClipDecoder::height() const {
    return impl_ && impl_->codec ? impl_->codec->height : 0;
}
double ClipDecoder::frameRate() const {
    return impl_ ? impl_->frameRate : 0;
}
double ClipDecoder::duration() const {
    return impl_ ? impl_->duration : 0;
}

bool ClipDecoder::open(const std::string& path) {
    // A fresh Impl frees the previous clip and resets its flags and counters, so one decoder can
    // open several files in turn.
    impl_ = std::make_unique<Impl>();
    error_.clear();
    // This level applies to FFmpeg in the whole process, not just to this decoder.
    av_log_set_level(AV_LOG_QUIET); // failures are reported once, by the caller
    int rc = avformat_open_input(&impl_->format, path.c_str(), nullptr, nullptr);
    if (rc < 0) {
        impl_->format = nullptr;
        error_ = avError(rc);
        return false;
    }
    if ((rc = avformat_find_stream_info(impl_->format, nullptr)) < 0) {
        error_ = avError(rc);
        return false;
    }
    const AVCodec* decoder = nullptr;
    // The two -1 values ask for no particular stream and no related one; the call also picks the
    // matching decoder.
    impl_->stream = av_find_best_stream(impl_->format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (impl_->stream < 0 || !decoder) {
        error_ = "no video stream";
        return false;
    }
    AVStream* st = impl_->format->streams[impl_->stream];
    impl_->codec = avcodec_alloc_context3(decoder);
    if (!impl_->codec || avcodec_parameters_to_context(impl_->codec, st->codecpar) < 0) {
        error_ = "cannot set up the decoder";
        return false;
    }
    if ((rc = avcodec_open2(impl_->codec, decoder, nullptr)) < 0) {
        error_ = avError(rc);
        return false;
    }
    if (impl_->codec->width <= 0 || impl_->codec->height <= 0) {
        error_ = "the video has no picture size";
        return false;
    }
    // Timestamps count in units of the time base: 45000 at 1/90000 is 0.5 seconds.
    impl_->timeBase = av_q2d(st->time_base);
    AVRational rate = av_guess_frame_rate(impl_->format, st, nullptr);
    // The fallback of 25 also keeps the rate above zero, as nextFrame divides by it.
    impl_->frameRate = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 25.0;
    // The stream's own length comes first, in its time base. The container's length is in units of
    // AV_TIME_BASE, so 12500000 becomes 12.5 seconds.
    if (st->duration > 0 && st->duration != AV_NOPTS_VALUE)
        impl_->duration = static_cast<double>(st->duration) * impl_->timeBase;
    else if (impl_->format->duration > 0)
        impl_->duration = static_cast<double>(impl_->format->duration) / AV_TIME_BASE;
    impl_->packet = av_packet_alloc();
    impl_->frame = av_frame_alloc();
    return true;
}

bool ClipDecoder::nextFrame(std::vector<uint8_t>& rgba, double& seconds) {
    if (!impl_ || !impl_->codec || impl_->ended) return false;
    Impl& d = *impl_;
    // Asks for a picture first and reads a packet only on EAGAIN, since one packet may yield no
    // picture or several.
    while (true) {
        int rc = avcodec_receive_frame(d.codec, d.frame);
        if (rc == 0) break;
        if (rc == AVERROR_EOF) {
            d.ended = true;
            return false;
        }
        if (rc != AVERROR(EAGAIN)) {
            error_ = avError(rc);
            d.ended = true;
            return false;
        }
        if (d.drained) { // nothing more will come
            d.ended = true;
            return false;
        }
        // The decoder wants more data: feed it the next packet of our stream.
        rc = av_read_frame(d.format, d.packet);
        if (rc < 0) {
            // A null packet switches the decoder to draining, so pictures it still holds back for
            // reordering come out before it reports the end.
            avcodec_send_packet(d.codec, nullptr);
            d.drained = true;
            continue;
        }
        if (d.packet->stream_index == d.stream) {
            int sent = avcodec_send_packet(d.codec, d.packet);
            if (sent < 0 && sent != AVERROR(EAGAIN)) {
                av_packet_unref(d.packet);
                error_ = avError(sent);
                d.ended = true;
                return false;
            }
        }
        // av_read_frame hands over a new reference each time, so it is dropped here for packets of
        // other streams too.
        av_packet_unref(d.packet);
    }

    int w = d.frame->width, h = d.frame->height;
    // The context is reused while size and pixel format stay the same. Input and output sizes
    // match, so only the format changes.
    d.scaler = sws_getCachedContext(d.scaler, w, h, static_cast<AVPixelFormat>(d.frame->format), w, h,
                                    AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!d.scaler) {
        error_ = "cannot convert the picture format";
        d.ended = true;
        av_frame_unref(d.frame);
        return false;
    }
    // Rows are packed without padding: 640 x 480 gives a stride of 2560 bytes and 1228800 bytes in
    // total.
    rgba.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    uint8_t* dst[4] = {rgba.data(), nullptr, nullptr, nullptr};
    int dstStride[4] = {w * 4, 0, 0, 0};
    sws_scale(d.scaler, d.frame->data, d.frame->linesize, 0, h, dst, dstStride);

    int64_t pts = d.frame->best_effort_timestamp;
    if (pts != AV_NOPTS_VALUE) {
        int64_t start = d.format->streams[d.stream]->start_time;
        // Taking off the stream's start makes the clip's clock begin at 0: start 9000 and
        // timestamp 54000 at 1/90000 give 0.5 seconds.
        if (start != AV_NOPTS_VALUE) pts -= start;
        seconds = static_cast<double>(pts) * d.timeBase;
    } else {
        // Without a timestamp the time follows from the count: after 50 pictures at 25 per second
        // it is 2.0.
        seconds = static_cast<double>(d.framesOut) / d.frameRate;
    }
    ++d.framesOut;
    av_frame_unref(d.frame);
    return true;
}

bool openForPlayback(ClipDecoder& decoder, const std::string& file, std::vector<uint8_t>& firstPicture,
                     double& firstSeconds) {
    std::string why;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        why = "the file is missing";
    else if (!decoder.open(file))
        why = "not a video that can be decoded (" + decoder.error() + ")";
    else if (!decoder.nextFrame(firstPicture, firstSeconds))
        why = decoder.error().empty() ? "the clip has no pictures"
                                      : "the first picture cannot be decoded (" + decoder.error() + ")";
    // The checks above form one chain that stops at the first failure, so an empty reason means
    // the clip is open and its first picture decoded.
    if (why.empty()) return true;
    engine::logf("Video: cannot play ", file, ": ", why);
    return false;
}

} // namespace platform
