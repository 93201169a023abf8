// A child for the child-process port's rules, spoken to over its standard input and output in
// letters only (so that no system's text mode changes a byte):
//   echo N      reads N bytes, writes them back, then reads to the end of its input; exits 0
//   exit C      exits with C at once
//   sleep       never ends by itself, reads and writes nothing
//   spin        keeps a processor busy and never ends by itself
//   allocate M  takes M MiB of memory and touches every page, then writes "done"
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::string mode = argv[1];
    const long long value = argc > 2 ? std::atoll(argv[2]) : 0;
    if (mode == "echo") {
        std::string bytes(static_cast<std::size_t>(value), '\0');
        if (std::fread(bytes.data(), 1, bytes.size(), stdin) != bytes.size()) return 3;
        if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) return 4;
        std::fflush(stdout);
        while (std::fgetc(stdin) != EOF) {
        }
        return 0;
    }
    if (mode == "exit") return static_cast<int>(value);
    if (mode == "sleep") {
        for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
    }
    if (mode == "spin") {
        volatile unsigned long long count = 0;
        for (;;) count = count + 1;
    }
    if (mode == "allocate") {
        std::vector<char*> blocks;
        for (long long i = 0; i < value; ++i) {
            char* block = static_cast<char*>(std::malloc(1 << 20));
            if (block == nullptr) return 5;
            for (int at = 0; at < (1 << 20); at += 4096) block[at] = 1;
            blocks.push_back(block);
        }
        std::fputs("done", stdout);
        std::fflush(stdout);
        return 0;
    }
    return 2;
}
