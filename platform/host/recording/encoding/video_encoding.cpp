// The module zorv-video.so: video files written through FFmpeg's libraries, which only this
// module links.
#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/host/recording/video_module.h"

#include "platform/host/recording/encoding/picture_palette.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace host {

// One video file being written, from OpenFile to CloseFile. The pointers start null and are filled
// in step by step, so that CloseFile can take apart a file whose opening stopped halfway. The
// streams belong to the container and go with it.
struct VideoFile {
    const VideoFormat* format = nullptr;
    VideoSettings settings;
    AVFormatContext* container = nullptr;
    AVCodecContext* video = nullptr;
    AVStream* videoStream = nullptr;
    // Stays null when the format names no sound encoder; WriteSound and FinishFile go by that.
    AVCodecContext* sound = nullptr;
    AVStream* soundStream = nullptr;
    SwsContext* converter = nullptr; // pixels to the encoder's format; null: they go as they are
    SwrContext* resampler = nullptr; // the sound to the encoder's; null: it goes as it is
    // Sound already in the encoder's format and rate, waiting to fill an encoder frame.
    AVAudioFifo* pendingSound = nullptr;
    AVFrame* picture = nullptr;
    AVFrame* soundFrame = nullptr;
    // Shared by both encoders in turn: av_interleaved_write_frame takes over its contents and
    // leaves it blank.
    AVPacket* packet = nullptr;
    // Samples per channel sent so far at the encoder's rate, padding included; this is the next
    // sound frame's timestamp.
    int64_t soundFramesSent = 0;
    uint64_t pictures = 0;
};

namespace {

// Returns false in every case, so that a caller can report and leave in one statement.
bool Failed(std::string& error, const char* doing, int code)
{
    char reason[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, reason, sizeof reason);
    error = std::string(doing) + ": " + reason;
    return false;
}

// Sends a frame (null: the end) to an encoder and writes the packets it gives back.
bool Encode(VideoFile& file, AVCodecContext* codec, AVStream* stream, const AVFrame* frame,
            std::string& error)
{
    // Each call takes out all finished packets before it returns, so the encoder has room for the
    // next frame.
    int result = avcodec_send_frame(codec, frame);
    if (result < 0)
        return Failed(error, "cannot encode", result);
    for (;;) {
        result = avcodec_receive_packet(codec, file.packet);
        // EAGAIN means that the encoder wants more frames first, EOF that a null frame has drained
        // it. Both are success: a frame need not yield a packet at once.
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
            return true;
        if (result < 0)
            return Failed(error, "cannot encode", result);
        // The muxer may have changed the stream's time base when the header was written. From
        // 1/48,000 to 1/1,000 s, a timestamp of 4,800 becomes 100.
        av_packet_rescale_ts(file.packet, codec->time_base, stream->time_base);
        file.packet->stream_index = stream->index;
        result = av_interleaved_write_frame(file.container, file.packet);
        if (result < 0)
            return Failed(error, "cannot write", result);
    }
}

bool OpenEncoder(AVCodecContext* codec, const char* options, std::string& error)
{
    AVDictionary* settings = nullptr;
    av_dict_parse_string(&settings, options, "=", ":", 0);
    const int result = avcodec_open2(codec, codec->codec, &settings);
    // avcodec_open2 leaves the options it didn't use in the dictionary, which has to be freed
    // whether opening worked or not.
    av_dict_free(&settings);
    if (result < 0)
        return Failed(error, "cannot start the encoder", result);
    return true;
}

// Settings the encoder reads on opening come before OpenEncoder; the stream's parameters are
// copied after it, since opening can add codec headers to them. On failure the pieces made so far
// are left for CloseFile.
bool AddVideo(VideoFile& file, std::string& error)
{
    const VideoFormat& format = *file.format;
    const VideoSettings& settings = file.settings;
    const AVCodec* encoder = avcodec_find_encoder_by_name(format.videoEncoder);
    file.videoStream = avformat_new_stream(file.container, nullptr);
    file.video = avcodec_alloc_context3(encoder);
    if (file.videoStream == nullptr || file.video == nullptr)
        return Failed(error, "cannot add the picture", AVERROR(ENOMEM));
    AVCodecContext& video = *file.video;
    video.width = settings.width;
    video.height = settings.height;
    video.sample_aspect_ratio = {settings.pixelAspectWidth, settings.pixelAspectHeight};
    video.pix_fmt =
        av_get_pix_fmt(settings.oddScale ? format.oddScalePixels : format.evenScalePixels);
    // One tick is one frame, so a frame's number serves as its timestamp. At 125,875 / 1,796
    // frames a second, frame 125,875 falls at 1,796 s.
    video.time_base = {static_cast<int>(format.frameRate.seconds),
                       static_cast<int>(format.frameRate.frames)};
    video.framerate = {static_cast<int>(format.frameRate.frames),
                       static_cast<int>(format.frameRate.seconds)};
    // The colours of a PC's screen: sRGB, which players take BT.709 for.
    video.color_primaries = AVCOL_PRI_BT709;
    video.color_trc = AVCOL_TRC_IEC61966_2_1;
    const bool yuv = video.pix_fmt == AV_PIX_FMT_YUV420P || video.pix_fmt == AV_PIX_FMT_YUV444P;
    // YUV is marked as limited range, with luma from 16 to 235, and the converter below is set to
    // match; the other formats keep the full 0 to 255.
    video.colorspace = yuv ? AVCOL_SPC_BT709 : AVCOL_SPC_RGB;
    video.color_range = yuv ? AVCOL_RANGE_MPEG : AVCOL_RANGE_JPEG;
    // Up to eight threads: FFV1 at 1280 x 960 needs about three cores to keep up in the
    // window, and more cost more in waking each other than a 70 Hz picture gains.
    video.thread_count = 8;
    // FFV1's threads each take slices: 16 let a large picture keep up in the window, where
    // a small one on one core goes faster in 4.
    if (encoder->id == AV_CODEC_ID_FFV1)
        video.slices = video.width * video.height >= 1280 * 960 ? 16 : 4;
    // Such containers keep the codec headers in the file's header instead of the packets, and the
    // encoder has to know before it opens.
    if (file.container->oformat->flags & AVFMT_GLOBALHEADER)
        video.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (!OpenEncoder(file.video, format.videoOptions, error))
        return false;
    file.videoStream->time_base = video.time_base;
    file.videoStream->avg_frame_rate = video.framerate;
    file.videoStream->sample_aspect_ratio = video.sample_aspect_ratio;
    int result = avcodec_parameters_from_context(file.videoStream->codecpar, file.video);
    if (result < 0)
        return Failed(error, "cannot add the picture", result);

    file.picture = av_frame_alloc();
    if (file.picture == nullptr)
        return Failed(error, "cannot add the picture", AVERROR(ENOMEM));
    file.picture->format = video.pix_fmt;
    file.picture->width = video.width;
    file.picture->height = video.height;
    // Allocates planes for the format and size just set. Rows may be padded, so whoever fills them
    // must step by linesize.
    result = av_frame_get_buffer(file.picture, 0);
    if (result < 0)
        return Failed(error, "cannot add the picture", result);
    if (yuv) {
        // Both sizes are the same: only the pixel format changes. On a little-endian machine
        // 0xAARRGGBB lies in memory as B, G, R, A, which BGR0 reads without the alpha.
        file.converter =
            sws_getContext(video.width, video.height, AV_PIX_FMT_BGR0, video.width, video.height,
                           video.pix_fmt, SWS_POINT | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
        if (file.converter == nullptr)
            return Failed(error, "cannot convert the picture", AVERROR(EINVAL));
        const int* coefficients = sws_getCoefficients(SWS_CS_ITU709);
        // BT.709 with full range in and limited range out, as the encoder was told; swscale's own
        // default is BT.601. 1 << 16 is 1.0 in fixed point, for contrast and saturation.
        sws_setColorspaceDetails(file.converter, coefficients, 1, coefficients, 0, 0, 1 << 16,
                                 1 << 16);
    }
    return true;
}

// The encoder's sample format: 16-bit when it takes it, else its first.
AVSampleFormat SoundFormatFor(const AVCodec& encoder)
{
    // Without a list the encoder states no limits, so the sound's own format is kept.
    if (encoder.sample_fmts == nullptr)
        return AV_SAMPLE_FMT_S16;
    for (const AVSampleFormat* format = encoder.sample_fmts; *format != AV_SAMPLE_FMT_NONE;
         ++format)
        if (*format == AV_SAMPLE_FMT_S16)
            return AV_SAMPLE_FMT_S16;
    return encoder.sample_fmts[0];
}

// The sound's own rate when the encoder takes it, else the highest it takes.
int SoundRateFor(const AVCodec& encoder, int rate)
{
    if (encoder.supported_samplerates == nullptr)
        return rate;
    // With 48,000 and 24,000 on offer, 44,100 gives 48,000, while 24,000 gives itself.
    int highest = 0;
    for (const int* offered = encoder.supported_samplerates; *offered != 0; ++offered) {
        if (*offered == rate)
            return rate;
        highest = std::max(highest, *offered);
    }
    return highest;
}

bool AddSound(VideoFile& file, std::string& error)
{
    const AVCodec* encoder = avcodec_find_encoder_by_name(file.format->soundEncoder);
    file.soundStream = avformat_new_stream(file.container, nullptr);
    file.sound = avcodec_alloc_context3(encoder);
    if (file.soundStream == nullptr || file.sound == nullptr)
        return Failed(error, "cannot add the sound", AVERROR(ENOMEM));
    AVCodecContext& sound = *file.sound;
    const int rate = static_cast<int>(file.settings.soundRate);
    sound.sample_fmt = SoundFormatFor(*encoder);
    sound.sample_rate = SoundRateFor(*encoder, rate);
    sound.ch_layout = AV_CHANNEL_LAYOUT_STEREO;
    sound.time_base = {1, sound.sample_rate};
    // FLAC is lossless and has no target rate; other encoders get 160 kbit/s.
    sound.bit_rate = encoder->id == AV_CODEC_ID_FLAC ? 0 : 160'000;
    sound.thread_count = 1;
    if (file.container->oformat->flags & AVFMT_GLOBALHEADER)
        sound.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (!OpenEncoder(file.sound, "", error))
        return false;
    file.soundStream->time_base = sound.time_base;
    int result = avcodec_parameters_from_context(file.soundStream->codecpar, file.sound);
    if (result < 0)
        return Failed(error, "cannot add the sound", result);
    // Sound arrives as interleaved 16-bit stereo at the settings' rate. Only when the encoder
    // wants something else is a resampler made; otherwise samples go straight into the queue.
    if (sound.sample_fmt != AV_SAMPLE_FMT_S16 || sound.sample_rate != rate) {
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        result = swr_alloc_set_opts2(&file.resampler, &stereo, sound.sample_fmt, sound.sample_rate,
                                     &stereo, AV_SAMPLE_FMT_S16, rate, 0, nullptr);
        if (result < 0 || (result = swr_init(file.resampler)) < 0)
            return Failed(error, "cannot convert the sound", result);
    }
    // 4,096 is only the first size: av_audio_fifo_write enlarges the queue when needed.
    file.pendingSound = av_audio_fifo_alloc(sound.sample_fmt, 2, 4096);
    file.soundFrame = av_frame_alloc();
    if (file.pendingSound == nullptr || file.soundFrame == nullptr)
        return Failed(error, "cannot add the sound", AVERROR(ENOMEM));
    return true;
}

// The pending sound to the encoder, a frame of its size at a time; at the end whatever is
// left, padded with silence where the encoder wants whole frames.
bool EncodePendingSound(VideoFile& file, bool ending, std::string& error)
{
    AVCodecContext& sound = *file.sound;
    // An encoder with a fixed frame_size takes no other, except a shorter last frame if it says
    // so. One that takes any size gets up to 4,096 samples at a time.
    const bool anySize = (sound.codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) != 0;
    const bool smallLast = (sound.codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) != 0;
    const int frameSize = sound.frame_size > 0 && !anySize ? sound.frame_size : 4096;
    for (;;) {
        const int pending = av_audio_fifo_size(file.pendingSound);
        if (pending == 0 || (pending < frameSize && !ending))
            return true;
        const int taken = std::min(pending, frameSize);
        AVFrame* frame = file.soundFrame;
        // The encoder may still hold the last buffer, so the frame lets go of it and gets a new
        // one. This also resets its fields, which are therefore set again each time.
        av_frame_unref(frame);
        frame->format = sound.sample_fmt;
        frame->sample_rate = sound.sample_rate;
        // With a frame size of 1,024 and 300 samples left at the end, an encoder that accepts no
        // short frame gets 1,024, the last 724 of them silent.
        frame->nb_samples = taken < frameSize && !smallLast && !anySize ? frameSize : taken;
        av_channel_layout_copy(&frame->ch_layout, &sound.ch_layout);
        int result = av_frame_get_buffer(frame, 0);
        if (result < 0)
            return Failed(error, "cannot encode the sound", result);
        // Comes before the read, which overwrites only the first taken samples.
        av_samples_set_silence(frame->extended_data, 0, frame->nb_samples, 2, sound.sample_fmt);
        av_audio_fifo_read(file.pendingSound, reinterpret_cast<void**>(frame->extended_data),
                           taken);
        frame->pts = file.soundFramesSent;
        file.soundFramesSent += frame->nb_samples;
        if (!Encode(file, file.sound, file.soundStream, frame, error))
            return false;
    }
}

// count is in samples per channel. Null frames with a count of 0 draw out what the resampler still
// holds, so that call needs a resampler.
bool QueueSound(VideoFile& file, const int16_t* frames, int count, std::string& error)
{
    if (file.resampler == nullptr) {
        void* planes[] = {const_cast<int16_t*>(frames)};
        if (av_audio_fifo_write(file.pendingSound, planes, count) < count)
            return Failed(error, "cannot encode the sound", AVERROR(ENOMEM));
        return true;
    }
    // An upper bound that includes samples held back earlier. The allocation below refuses a size
    // of zero, hence at least 1.
    const int room = swr_get_out_samples(file.resampler, count);
    uint8_t* planes[2] = {};
    int result = av_samples_alloc(planes, nullptr, 2, std::max(room, 1), file.sound->sample_fmt, 0);
    if (result < 0)
        return Failed(error, "cannot convert the sound", result);
    const uint8_t* input[] = {reinterpret_cast<const uint8_t*>(frames)};
    result = swr_convert(file.resampler, planes, room, frames ? input : nullptr, count);
    if (result >= 0 &&
        av_audio_fifo_write(file.pendingSound, reinterpret_cast<void**>(planes), result) < result)
        result = AVERROR(ENOMEM);
    // Both planes lie in one block, which the first pointer frees.
    av_freep(&planes[0]);
    if (result < 0)
        return Failed(error, "cannot convert the sound", result);
    return true;
}

// The picture into the encoder's frame: as it is, converted, or through its palette.
bool FillPicture(VideoFile& file, const uint32_t* pixels, std::string& error)
{
    AVFrame& picture = *file.picture;
    // The encoder may still refer to the picture sent last. Writing over it would change a frame
    // not yet encoded, so a shared buffer is replaced first.
    const int result = av_frame_make_writable(&picture);
    if (result < 0)
        return Failed(error, "cannot encode the picture", result);
    const int width = file.settings.width;
    const int height = file.settings.height;
    const uint8_t* source[] = {reinterpret_cast<const uint8_t*>(pixels)};
    const int sourcePitch[] = {width * 4};
    if (file.converter != nullptr) {
        sws_scale(file.converter, source, sourcePitch, 0, height, picture.data, picture.linesize);
    } else if (picture.format == AV_PIX_FMT_PAL8) {
        // PAL8 holds the indices in plane 0 and 256 colours of 32 bits in plane 1.
        PicturePalette(pixels, width, height, picture.data[0], picture.linesize[0],
                       reinterpret_cast<uint32_t*>(picture.data[1]));
    } else {
        // The bytes go over unchanged, so the format has to be one of 4 bytes a pixel in the same
        // order.
        av_image_copy_plane(picture.data[0], picture.linesize[0], source[0], sourcePitch[0],
                            width * 4, height);
    }
    return true;
}

// Frees everything and the file itself, also after a failed opening. It writes neither held-back
// packets nor the trailer: a complete file needs FinishFile first, which leaves pb null so that
// the output isn't closed twice.
void CloseFile(VideoFile* file)
{
    if (file->container != nullptr && !(file->container->oformat->flags & AVFMT_NOFILE))
        avio_closep(&file->container->pb);
    avformat_free_context(file->container);
    avcodec_free_context(&file->video);
    avcodec_free_context(&file->sound);
    sws_freeContext(file->converter);
    swr_free(&file->resampler);
    if (file->pendingSound != nullptr)
        av_audio_fifo_free(file->pendingSound);
    av_frame_free(&file->picture);
    av_frame_free(&file->soundFrame);
    av_packet_free(&file->packet);
    delete file;
}

VideoFile* OpenFile(const std::string& path, const VideoFormat& format,
                    const VideoSettings& settings, std::string& error)
{
    av_log_set_level(AV_LOG_ERROR);
    // Until the release at the end, each early return runs CloseFile on what has been made so far.
    std::unique_ptr<VideoFile, decltype(&CloseFile)> file(new VideoFile, CloseFile);
    file->format = &format;
    file->settings = settings;
    file->packet = av_packet_alloc();
    int result =
        avformat_alloc_output_context2(&file->container, nullptr, format.muxer, path.c_str());
    if (result < 0 || file->packet == nullptr) {
        Failed(error, "cannot make the file", result < 0 ? result : AVERROR(ENOMEM));
        return nullptr;
    }
    if (!AddVideo(*file, error) || (format.soundEncoder != nullptr && !AddSound(*file, error)))
        return nullptr;
    // The path is opened only once the encoders have started, so a failure before this leaves a
    // file already there as it was. The header comes last because it describes all the streams.
    result = avio_open(&file->container->pb, path.c_str(), AVIO_FLAG_WRITE);
    if (result < 0) {
        Failed(error, "cannot open", result);
        return nullptr;
    }
    AVDictionary* options = nullptr;
    av_dict_parse_string(&options, format.muxerOptions, "=", ":", 0);
    result = avformat_write_header(file->container, &options);
    av_dict_free(&options);
    if (result < 0) {
        Failed(error, "cannot write", result);
        return nullptr;
    }
    return file.release();
}

// Lends out the rows of the encoder's own frame, to be filled without FillPicture's copying or
// conversion. WritePlanes then sends that same frame; the pointers must be fetched anew for each
// picture, since the buffer may be replaced.
bool OpenPlanes(VideoFile& file, VideoPlanes& planes, std::string& error)
{
    // A frame the encoder still holds is copied first, so that the planes keep the picture.
    const int result = av_frame_make_writable(file.picture);
    if (result < 0)
        return Failed(error, "cannot encode the picture", result);
    for (int plane = 0; plane < 3; ++plane) {
        planes.rows[plane] = file.picture->data[plane];
        planes.pitch[plane] = file.picture->linesize[plane];
    }
    return true;
}

// frame is the picture's time in frames, so it has to rise from call to call. The count in
// pictures goes up by one whatever the number is.
bool WritePlanes(VideoFile& file, uint64_t frame, std::string& error)
{
    file.picture->pts = static_cast<int64_t>(frame);
    if (!Encode(file, file.video, file.videoStream, file.picture, error))
        return false;
    ++file.pictures;
    return true;
}

bool WritePicture(VideoFile& file, const uint32_t* pixels, uint64_t frame, std::string& error)
{
    return FillPicture(file, pixels, error) && WritePlanes(file, frame, error);
}

bool WriteSound(VideoFile& file, const int16_t* frames, size_t count, std::string& error)
{
    if (file.sound == nullptr || count == 0)
        return true;
    // What doesn't fill an encoder frame waits in the queue for the next call or for FinishFile.
    return QueueSound(file, frames, static_cast<int>(count), error) &&
           EncodePendingSound(file, false, error);
}

// Called once, after the last picture and sound. The order follows the sound's path: the
// resampler's remainder goes into the queue, the queue into the encoder, and a null frame drains
// the encoder. The trailer can come only when both streams have given up their last packets.
bool FinishFile(VideoFile& file, std::string& error)
{
    if (file.sound != nullptr &&
        !((file.resampler == nullptr || QueueSound(file, nullptr, 0, error)) &&
          EncodePendingSound(file, true, error) &&
          Encode(file, file.sound, file.soundStream, nullptr, error)))
        return false;
    if (!Encode(file, file.video, file.videoStream, nullptr, error))
        return false;
    const int result = av_write_trailer(file.container);
    if (result < 0)
        return Failed(error, "cannot write", result);
    // Closing can still write buffered bytes, so its failure counts as well.
    const int closed = avio_closep(&file.container->pb);
    if (closed < 0)
        return Failed(error, "cannot write", closed);
    return true;
}

uint64_t PicturesWritten(const VideoFile& file)
{
    return file.pictures;
}

// Looks the muxer and the encoders up by name without opening anything. AddVideo and AddSound use
// the encoders they find without a further test, so a format should pass here first.
bool FormatWritable(const VideoFormat& format)
{
    return av_guess_format(format.muxer, nullptr, nullptr) != nullptr &&
           avcodec_find_encoder_by_name(format.videoEncoder) != nullptr &&
           (format.soundEncoder == nullptr ||
            avcodec_find_encoder_by_name(format.soundEncoder) != nullptr);
}

// Filled by position, so the order must stay that of VideoModule's members.
constexpr VideoModule kModule = {OpenFile,   WritePicture,    OpenPlanes, WritePlanes,   WriteSound,
                                 FinishFile, PicturesWritten, CloseFile,  FormatWritable};

} // namespace

} // namespace host

// The module's one entry, which the program finds by its name, kVideoModuleEntryName.
extern "C" __attribute__((visibility("default"))) const host::VideoModule* zorv_video_module_2()
{
    // The table is a constant of the module: the pointer holds while the module stays loaded, and
    // nobody frees it.
    return &host::kModule;
}
