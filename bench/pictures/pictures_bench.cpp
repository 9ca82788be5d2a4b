// Decoding every stored picture, as creating the play window does, and the memory the decoded
// pictures hold for as long as the program runs. Targets: decoding under 30 ms, and memory under
// 6 MB. After the benchmarks, one line gives each against its target; memory over its target
// (which, unlike a time, does not vary from run to run) also makes the exit status 1.
#include "assets/stored.h"
#include "platform/pictures/picture.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr double kTimeTargetMs = 30.0;
constexpr std::size_t kMemoryTarget = 6'000'000;

// Every picture the window description holds, the title picture twice as its two holders do.
std::vector<pictures::PicturePtr> decode_all() {
    std::vector<pictures::PicturePtr> all;
    auto gif = [&](const std::string& name) {
        all.push_back(pictures::decode_gif(assets::stored_file("Form1/" + name)));
    };
    for (const char* name : {"Mainpic.gif", "imgtitle.gif", "imgtiko.gif", "imgmirel.gif",
                             "Image1.gif", "Image2.gif"}) {
        gif(name);
    }
    for (int i = 0; i < 26; ++i)
        gif("imgarray" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".gif");
    all.push_back(pictures::decode_jpeg(assets::stored_file("Form1/Image3.jpg")));
    for (auto& image : pictures::decode_icon(assets::stored_file("Form1/Form1.ico")))
        all.push_back(image);
    return all;
}

std::size_t held_bytes(const std::vector<pictures::PicturePtr>& all) {
    std::size_t bytes = 0;
    for (const auto& p : all) bytes += sizeof(pictures::Picture) + p->memory_bytes();
    return bytes;
}

void BM_DecodeAllStoredPictures(benchmark::State& state) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto all = decode_all();
        benchmark::DoNotOptimize(all.data());
        bytes = held_bytes(all);
    }
    state.counters["pictures_held_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_DecodeAllStoredPictures)->Unit(benchmark::kMillisecond);

// One letter picture and the background photograph alone, the two largest kinds.
void BM_DecodeLetterPicture(benchmark::State& state) {
    const auto bytes = assets::stored_file("Form1/imgarray08.gif");
    for (auto _ : state) benchmark::DoNotOptimize(pictures::decode_gif(bytes));
}
BENCHMARK(BM_DecodeLetterPicture)->Unit(benchmark::kMicrosecond);

void BM_DecodeBackgroundPhotograph(benchmark::State& state) {
    const auto bytes = assets::stored_file("Form1/Image3.jpg");
    for (auto _ : state) benchmark::DoNotOptimize(pictures::decode_jpeg(bytes));
}
BENCHMARK(BM_DecodeBackgroundPhotograph)->Unit(benchmark::kMicrosecond);

// The console report, noting the time of decoding them all (the median, when repeated) to hold
// it against the target.
class Reporter : public benchmark::ConsoleReporter {
public:
    double decode_ms = -1;
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_name.function_name != "BM_DecodeAllStoredPictures") continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (median || (run.run_type == Run::RT_Iteration && !have_median_)) {
                decode_ms = run.GetAdjustedRealTime();  // in the benchmark's unit, milliseconds
                have_median_ = have_median_ || median;
            }
        }
    }

private:
    bool have_median_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    if (reporter.decode_ms >= 0) {
        std::printf("decoding all stored pictures: %.2f ms (target under %.0f ms)%s\n",
                    reporter.decode_ms, kTimeTargetMs,
                    reporter.decode_ms < kTimeTargetMs ? "" : "  OVER TARGET");
    }
    const std::size_t held = held_bytes(decode_all());
    const bool small = held < kMemoryTarget;
    std::printf("memory held by the decoded pictures: %zu bytes (target under %zu)%s\n", held,
                kMemoryTarget, small ? "" : "  OVER TARGET");
    return small ? 0 : 1;
}
