// --record-audio: the WAV it writes reads back as 16-bit stereo at 22,050 Hz with the run's
// length of sound, out-of-range and broken samples are clipped rather than wrapped, and a path
// that cannot be written fails the run.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include "app/AudioRecording.h"
#include "engine/Audio/AudioClip.h"
#include "tests/app/ChildRun.h"

namespace {

namespace fs = std::filesystem;

// Checks the recorder at two levels: the WAV encoder alone on a few chosen samples, and a whole
// headless game run that leaves a WAV on disk. Both results are read back through the engine's own
// WAV loader, which is given bytes rather than a string, hence this conversion. The game runs in
// forked children, so those runs are judged by their files and exit codes.
std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST(AudioRecording, EncodedWavReadsBackAndClipsInsteadOfWrapping) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> in = {0.0f, 0.5f, -0.5f, 1.0f, 2.0f, -3.0f, nan, 0.25f};
    std::string wav = app::EncodeStereoWav(in, app::RecordSampleRate);
    // 44 bytes is the plain PCM WAV header; eight samples of two bytes each bring the file to 60.
    ASSERT_EQ(wav.size(), 44u + in.size() * 2);
    engine::AudioClipPtr clip = engine::AudioClip::FromWav(Bytes(wav), "rec");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->Channels(), 2);
    EXPECT_EQ(clip->SampleRate(), 22050);
    ASSERT_EQ(clip->Frames(), 4u);
    // 2.0 and -3.0 stop at full scale and NaN becomes silence. The tolerance of 1e-4 leaves room
    // for 16-bit rounding, where one step is about 3e-5.
    const float expect[8] = {0.0f, 0.5f, -0.5f, 1.0f, 1.0f, -1.0f, 0.0f, 0.25f};
    // Samples are interleaved: i = 5 is channel 1 of frame 2, where -3.0 went in.
    for (size_t i = 0; i < 8; ++i) EXPECT_NEAR(clip->Sample(i / 2, static_cast<int>(i % 2)), expect[i], 1e-4f) << i;
}

class RecordRun : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's folders.
        dir_ = fs::temp_directory_path() / ("h_record_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    app::AppOptions Options(const fs::path& wav) {
        app::AppOptions o;
        o.headless = true;
        o.scene = "AudioTest";
        o.frames = 120;
        o.dataDir = (dir_ / "data").string();
        o.dumpStatePath = (dir_ / "state.json").string();
        o.recordAudioPath = wav.string();
        return o;
    }
    fs::path dir_;
};

TEST_F(RecordRun, AHeadlessRunWritesItsMixAndABadPathFailsTheRun) {
    const fs::path wav = dir_ / "mix.wav";
    nlohmann::json dump = app_test::RunGameInChild(Options(wav));
    EXPECT_EQ(dump["audio"]["backend"], "loopback");
    std::ifstream f(wav, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    engine::AudioClipPtr clip = engine::AudioClip::FromWav(Bytes(bytes), "mix");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->Channels(), 2);
    EXPECT_EQ(clip->SampleRate(), 22050);
    // 120 frames of 1/60 s: two seconds of sound, give or take a frame.
    EXPECT_NEAR(static_cast<double>(clip->Frames()), 44100.0, 400.0);
    float peak = 0.0f;
    for (size_t i = 0; i < clip->Frames(); ++i) peak = std::max(peak, std::fabs(clip->Sample(i, 0)));
    EXPECT_GT(peak, 0.01f);  // the test scene's sounds are in it

    app::AppOptions bad = Options(dir_ / "no-such-folder" / "mix.wav");
    // Forked by hand because RunGameInChild expects exit code 0, and this run has to fail.
    const pid_t pid = ::fork();
    if (pid == 0) {
        engine::Log::SetEcho(false);
        app::GameApp game(bad);
        ::_exit(game.Run());
    }
    int status = -1;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // Tells a failure the game reported itself from a child killed by a signal.
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_FALSE(fs::exists(dir_ / "no-such-folder"));
}

}  // namespace
