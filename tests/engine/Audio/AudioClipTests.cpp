/*
 * Checks how audio clips are made from WAV bytes, Ogg bytes and raw samples, and which input is
 * refused. The WAV input is built in memory: small helpers append little-endian numbers and tags
 * to a byte vector, and MakeWav puts them together into a file from a WavSpec. Good input is
 * decoded and compared with the source samples sample by sample or, for the lossy Ogg tone, by its
 * loudness. Bad input must give no clip and log a warning, which a LogCapture counts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/Audio/AudioClip.h"
#include "engine/Core/Log.h"
#include "ToneOgg.h"

using namespace engine;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Appends the low 16 bits of v, low byte first. The casts drop the higher bits, so callers may
// pass a wider value.
void Put16(Bytes& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Writes the low half and then the high half, so 0x12345678 comes out as 78 56 34 12.
void Put32(Bytes& b, std::uint32_t v) {
    Put16(b, v & 0xffff);
    Put16(b, v >> 16);
}
// Copies exactly four characters and no terminator, so shorter tags need padding, as in "fmt "
// with its trailing space.
void PutTag(Bytes& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }

// What MakeWav writes into the format chunk. In the WAVE format, tag 1 is integer PCM and tag 3 is
// floating point. The tests fill this struct by position, so the order of the fields matters.
// blockAlignDelta is added to the correct block size to produce a file whose alignment does not
// match its format.
struct WavSpec {
    std::uint16_t tag = 1;
    int channels = 1;
    int rate = 8000;
    int bits = 16;
    bool extensible = false;
    int blockAlignDelta = 0;
};

// A RIFF/WAVE file with `samples` (in [-1, 1]) encoded as the WAVE format lays it out, with an odd-sized
// chunk before the format chunk so the parser must honour chunk padding.
Bytes MakeWav(const WavSpec& fmtSpec, const std::vector<double>& samples, std::int64_t dataSizeOverride = -1) {
    Bytes data;
    for (double s : samples) {
        if (fmtSpec.tag == 3 && fmtSpec.bits == 32) {
            float f = static_cast<float>(s);
            // The bits of the float are copied into an integer of the same size, so Put32 can
            // write them in file order without converting the value.
            std::uint32_t u;
            std::memcpy(&u, &f, 4);
            Put32(data, u);
        } else if (fmtSpec.tag == 3) {
            std::uint64_t u;
            std::memcpy(&u, &s, 8);
            Put32(data, static_cast<std::uint32_t>(u));
            Put32(data, static_cast<std::uint32_t>(u >> 32));
        } else if (fmtSpec.bits == 8) {
            // 8-bit WAV samples are unsigned with silence at 128, so 0.0 becomes 128, 0.5 becomes
            // 192 and -1.0 becomes 1. The wider integer formats are signed.
            data.push_back(static_cast<std::uint8_t>(std::lround(s * 127.0) + 128));
        } else if (fmtSpec.bits == 16) {
            Put16(data, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(s * 32767.0))));
        } else if (fmtSpec.bits == 24) {
            auto v = static_cast<std::int32_t>(std::lround(s * 8388607.0));
            // Writes the low three bytes of the two's complement value. The shift is done on the
            // unsigned form, so the sign bit is not an issue for negative samples.
            for (int k = 0; k < 3; ++k) data.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * k)));
        } else {
            Put32(data, static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(s * 2147483647.0))));
        }
    }
    Bytes fmt;
    // An extensible file has 0xFFFE here, and its real tag comes later, in the extension.
    Put16(fmt, fmtSpec.extensible ? 0xFFFE : fmtSpec.tag);
    Put16(fmt, static_cast<std::uint32_t>(fmtSpec.channels));
    Put32(fmt, static_cast<std::uint32_t>(fmtSpec.rate));
    // Bytes per frame: 16-bit stereo gives 2 * 16 / 8 = 4. The byte rate written next is derived
    // from this number, so a delta changes both fields.
    int align = fmtSpec.channels * fmtSpec.bits / 8 + fmtSpec.blockAlignDelta;
    Put32(fmt, static_cast<std::uint32_t>(fmtSpec.rate * align));
    Put16(fmt, static_cast<std::uint32_t>(align));
    Put16(fmt, static_cast<std::uint32_t>(fmtSpec.bits));
    if (fmtSpec.extensible) {
        // The extension is 22 bytes long: 2 for the valid bits, 4 for the channel mask, and 16 for
        // the subformat, which starts with the real tag. The other 14 subformat bytes stay zero,
        // so the decoder has to go by the tag.
        Put16(fmt, 22);
        Put16(fmt, static_cast<std::uint32_t>(fmtSpec.bits));
        Put32(fmt, 0);
        Put16(fmt, fmtSpec.tag);
        for (int i = 0; i < 14; ++i) fmt.push_back(0);
    }
    Bytes out;
    PutTag(out, "RIFF");
    // A placeholder for the size, which is known only once the rest has been appended; it is
    // filled in at the end.
    Put32(out, 0);
    PutTag(out, "WAVE");
    PutTag(out, "LIST");
    // The size counts the three content bytes and not the pad byte. A parser that skips just three
    // bytes would then look for the next chunk one byte too early.
    Put32(out, 3);
    out.insert(out.end(), {'a', 'b', 'c', 0});  // three bytes and the pad byte
    PutTag(out, "fmt ");
    Put32(out, static_cast<std::uint32_t>(fmt.size()));
    out.insert(out.end(), fmt.begin(), fmt.end());
    PutTag(out, "data");
    // A negative override means the true size. Any other value is written as it is, while the data
    // itself keeps its real length.
    Put32(out, dataSizeOverride >= 0 ? static_cast<std::uint32_t>(dataSizeOverride) : static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    // The RIFF size leaves out the first eight bytes, which are the tag and the size field itself.
    std::uint32_t riff = static_cast<std::uint32_t>(out.size() - 8);
    std::memcpy(out.data() + 4, &riff, 4);
    return out;
}

// One encoding, the sample format the clip should store it in, and the error allowed by that
// encoding's precision.
struct WavCase {
    const char* name;
    WavSpec fmtSpec;
    AudioClip::SampleFormat format;
    float tolerance;
};

class WavDecodeTest : public ::testing::TestWithParam<WavCase> {};

TEST_P(WavDecodeTest, DecodesEveryEncodingToTheSameSamples) {
    const WavCase& c = GetParam();
    // Six samples divide evenly into mono or stereo frames. They are interleaved, so in stereo
    // sample 3 is frame 1, channel 1.
    std::vector<double> samples = {0.0, 0.5, -0.5, 0.25, -1.0, 0.75};
    AudioClipPtr clip = AudioClip::FromWav(MakeWav(c.fmtSpec, samples), c.name);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->Channels(), c.fmtSpec.channels);
    EXPECT_EQ(clip->SampleRate(), c.fmtSpec.rate);
    EXPECT_EQ(clip->Frames(), samples.size() / static_cast<size_t>(c.fmtSpec.channels));
    EXPECT_EQ(clip->Format(), c.format);
    EXPECT_FLOAT_EQ(clip->Length(), static_cast<float>(clip->Frames()) / static_cast<float>(c.fmtSpec.rate));
    for (size_t i = 0; i < samples.size(); ++i) {
        int ch = static_cast<int>(i % static_cast<size_t>(c.fmtSpec.channels));
        size_t frame = i / static_cast<size_t>(c.fmtSpec.channels);
        EXPECT_NEAR(clip->Sample(frame, ch), samples[i], c.tolerance) << c.name << " sample " << i;
    }
}

// 16-bit input stays 16-bit in the clip, and the other encodings become 32-bit float. The lambda
// supplies each case's name for the test name, where GoogleTest accepts only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Encodings, WavDecodeTest,
    ::testing::Values(WavCase{"pcm8", {1, 1, 8000, 8}, AudioClip::SampleFormat::Float32, 0.01f},
                      WavCase{"pcm16", {1, 1, 22050, 16}, AudioClip::SampleFormat::Int16, 1e-4f},
                      WavCase{"pcm16stereo", {1, 2, 44100, 16}, AudioClip::SampleFormat::Int16, 1e-4f},
                      WavCase{"pcm24", {1, 1, 48000, 24}, AudioClip::SampleFormat::Float32, 1e-6f},
                      WavCase{"pcm32", {1, 2, 48000, 32}, AudioClip::SampleFormat::Float32, 1e-6f},
                      WavCase{"float32", {3, 1, 48000, 32}, AudioClip::SampleFormat::Float32, 1e-7f},
                      WavCase{"float64", {3, 2, 96000, 64}, AudioClip::SampleFormat::Float32, 1e-7f},
                      WavCase{"extensible16", {1, 2, 44100, 16, true}, AudioClip::SampleFormat::Int16, 1e-4f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WavDecode, DataChunkLongerThanTheFileKeepsTheWholeFramesPresent) {
    // Streamed writers leave the size at its maximum; the stereo frame cut in half is dropped.
    Bytes wav = MakeWav({1, 2, 8000, 16}, {0.1, 0.2, 0.3, 0.4, 0.5, 0.6}, 0xFFFFFFFF);
    // Three stereo frames take 12 bytes. Removing two leaves 10, which holds two whole frames of 4
    // bytes and half of a third.
    wav.resize(wav.size() - 2);
    AudioClipPtr clip = AudioClip::FromWav(wav, "streamed");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->Frames(), 2u);
    EXPECT_NEAR(clip->Sample(1, 1), 0.4f, 1e-4f);
}

// A damaged file and a piece of text that its warning must contain, so that a refusal for a
// different reason does not pass.
struct BadWav {
    const char* name;
    Bytes bytes;
    const char* reason;
};

TEST(WavDecode, RefusesDamagedOrUnsupportedFilesWithAWarning) {
    Bytes good = MakeWav({}, {0.1, 0.2});
    Bytes noData = good;
    // The two 16-bit samples take 4 bytes and the chunk's tag and size take 8, so the file now
    // ends after the format chunk.
    noData.resize(noData.size() - 4 - 8);  // drop the data chunk entirely
    Bytes hugeFmt = good;
    // The format chunk claims 4 GB: it runs past the end of the file.
    size_t fmtAt = 12 + 8 + 4;
    hugeFmt[fmtAt + 4] = hugeFmt[fmtAt + 5] = hugeFmt[fmtAt + 6] = hugeFmt[fmtAt + 7] = 0xFF;
    Bytes notRiff = good;
    notRiff[0] = 'X';
    // The 12-bit case has no samples because MakeWav has no encoding for that width. Its warning
    // must still name the format as the problem.
    std::vector<BadWav> cases = {
        {"empty", {}, "header"},
        {"not riff", notRiff, "header"},
        {"header only", Bytes(good.begin(), good.begin() + 12), "format chunk"},
        {"no data", noData, "data chunk"},
        {"format runs past end", hugeFmt, "format chunk"},
        {"three channels", MakeWav({1, 3, 8000, 16}, {0, 0, 0}), "channels"},
        {"zero rate", MakeWav({1, 1, 0, 16}, {0}), "sample rate"},
        {"12-bit", MakeWav({1, 1, 8000, 12}, {}), "unsupported"},
        {"mu-law", MakeWav({7, 1, 8000, 8}, {0}), "unsupported"},
        {"bad alignment", MakeWav({1, 1, 8000, 16, false, 2}, {0, 0}), "alignment"},
        {"no samples", MakeWav({1, 1, 8000, 16}, {}), "no samples"},
    };
    Log::SetEcho(false);
    for (const BadWav& c : cases) {
        // A new capture for each case starts its count at zero, so exactly one warning is required
        // per file.
        LogCapture capture;
        EXPECT_FALSE(AudioClip::FromWav(c.bytes, c.name)) << c.name;
        EXPECT_EQ(capture.Count(LogLevel::Warning), 1) << c.name;
        EXPECT_TRUE(capture.Contains(c.reason)) << c.name;
    }
    Log::SetEcho(true);
}

TEST(OggDecode, DecodesChannelsRateLengthAndContent) {
    AudioClipPtr clip = AudioClip::FromOgg(audio_test::ToneOgg, "tone");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->Name(), "tone");
    EXPECT_EQ(clip->Channels(), 2);
    EXPECT_EQ(clip->SampleRate(), audio_test::ToneOggRate);
    EXPECT_EQ(clip->Frames(), static_cast<size_t>(audio_test::ToneOggFrames));
    EXPECT_EQ(clip->Format(), AudioClip::SampleFormat::Int16);
    EXPECT_NEAR(clip->Length(), 0.25f, 0.001f);
    // Sums the squares for each channel to get its RMS level. The tone is on the left and the
    // right is nearly silent, so swapped or mixed channels would fail.
    double left = 0, right = 0;
    for (size_t i = 0; i < clip->Frames(); ++i) {
        left += double(clip->Sample(i, 0)) * clip->Sample(i, 0);
        right += double(clip->Sample(i, 1)) * clip->Sample(i, 1);
    }
    // A sine of amplitude 0.5 has an RMS of 0.354; the encoder is lossy.
    EXPECT_NEAR(std::sqrt(left / double(clip->Frames())), 0.354, 0.03);
    EXPECT_LT(std::sqrt(right / double(clip->Frames())), 0.02);
}

// The three inputs fail in different ways: a real stream cut off after 200 bytes, bytes that are
// no stream at all, and a well-formed file of another type.
TEST(OggDecode, RefusesDamagedStreamsWithAWarning) {
    Bytes truncated(audio_test::ToneOgg, audio_test::ToneOgg + 200);
    Bytes garbage(4096, 0x5A);
    Bytes wav = MakeWav({}, {0.1});
    Log::SetEcho(false);
    for (const Bytes* b : {&truncated, &garbage, &wav}) {
        LogCapture capture;
        EXPECT_FALSE(AudioClip::FromOgg(*b, "bad"));
        EXPECT_EQ(capture.Count(LogLevel::Warning), 1);
    }
    Log::SetEcho(true);
}

TEST(AudioClipSamples, ValidatesShapeAndSilencesNonFiniteSamples) {
    Log::SetEcho(false);
    LogCapture capture;
    EXPECT_FALSE(AudioClip::FromSamples("three", 3, 48000, std::vector<float>(3, 0.0f)));
    EXPECT_FALSE(AudioClip::FromSamples("slow", 1, 10, std::vector<float>(3, 0.0f)));
    EXPECT_FALSE(AudioClip::FromSamples("empty", 1, 48000, std::vector<float>{}));
    // Three samples make one and a half stereo frames, and the half frame is refused rather than
    // dropped.
    EXPECT_FALSE(AudioClip::FromSamples("half frame", 2, 48000, std::vector<std::int16_t>(3, 0)));
    EXPECT_EQ(capture.Count(LogLevel::Warning), 4);
    Log::SetEcho(true);

    // Non-finite samples are replaced by silence and do not cause the clip to be refused, and the
    // samples around them keep their values.
    AudioClipPtr clip = AudioClip::FromSamples("nan", 2, 48000, std::vector<float>{0.5f, NAN, INFINITY, -0.25f});
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->Frames(), 2u);
    EXPECT_FLOAT_EQ(clip->Sample(0, 0), 0.5f);
    EXPECT_FLOAT_EQ(clip->Sample(0, 1), 0.0f);
    EXPECT_FLOAT_EQ(clip->Sample(1, 0), 0.0f);
    EXPECT_FLOAT_EQ(clip->Sample(1, 1), -0.25f);
    EXPECT_FLOAT_EQ(clip->Sample(2, 0), 0.0f);  // past the end
    EXPECT_NE(clip->Id(), AudioClip::FromSamples("other", 1, 48000, std::vector<float>{0.0f})->Id());
}

}  // namespace
