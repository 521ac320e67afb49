// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later

// The main of the replay programs: feeds every file of the directories (or the files)
// named on the command line to the fuzz target once, in name order, as libFuzzer would
// when it is given single files. A crash, a sanitizer report or an escaping exception
// ends the program as it would end the fuzzer, so the test fails on the same inputs; so does
// a peak RSS above -rss_limit_mb=N, watched while an input runs and checked after each.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace fs = std::filesystem;

namespace
{

std::atomic<const char*> currentInput { "" };

long residentMiB()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024) / 1024;
}

long peakMiB()
{
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

[[noreturn]] void outOfMemory(long usedMiB, long limitMiB)
{
    std::fprintf(stderr, "out-of-memory (used: %ldMb; exceeds: %ldMb) on %s\n", usedMiB, limitMiB, currentInput.load());
    std::fflush(stderr);
    _exit(1);
}

/// Ends the program as soon as it holds more than @p limitMiB, before the machine swaps.
void watchMemory(long limitMiB)
{
    std::thread([limitMiB] {
        for (;;) {
            const long used = residentMiB();
            if (used > limitMiB)
                outOfMemory(used, limitMiB);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }).detach();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s [-rss_limit_mb=N] DIR-OR-FILE...\n", argv[0]);
        return 2;
    }
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);

    std::vector<fs::path> inputs;
    long rssLimitMiB = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string argument(argv[i]);
        if (argument.rfind("-rss_limit_mb=", 0) == 0) {
            rssLimitMiB = std::stol(argument.substr(14));
            continue;
        }
        const fs::path path(argv[i]);
        std::error_code error;
        if (fs::is_regular_file(path, error)) {
            inputs.push_back(path);
        } else if (fs::is_directory(path, error)) {
            std::vector<fs::path> files;
            for (const fs::directory_entry& entry : fs::directory_iterator(path, error)) {
                if (entry.is_regular_file(error))
                    files.push_back(entry.path());
            }
            std::sort(files.begin(), files.end());
            inputs.insert(inputs.end(), files.begin(), files.end());
        } else {
            // The directory of failed inputs holds nothing until a fuzzer has found something.
            std::printf("%s: nothing there, skipped\n", argv[i]);
        }
    }
    // A corpus path that went wrong would otherwise pass without testing anything.
    if (inputs.empty()) {
        std::fprintf(stderr, "no inputs found\n");
        return 1;
    }

    if (rssLimitMiB > 0)
        watchMemory(rssLimitMiB);
    for (const fs::path& input : inputs) {
        std::ifstream stream(input, std::ios::binary);
        if (!stream) {
            std::fprintf(stderr, "cannot read %s\n", input.c_str());
            return 1;
        }
        const std::vector<char> bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
        std::printf("%s (%zu bytes)\n", input.c_str(), bytes.size());
        std::fflush(stdout);
        currentInput = input.c_str();
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        if (rssLimitMiB > 0 && peakMiB() > rssLimitMiB)
            outOfMemory(peakMiB(), rssLimitMiB);
    }
    std::printf("replayed %zu inputs\n", inputs.size());
    return 0;
}
