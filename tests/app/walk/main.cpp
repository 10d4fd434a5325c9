// The random edit walk as a program of its own, for long walks and replaying a failure:
//   tovrin_edit_walk [--seed N] [--steps N] [--trace] [--undo-check-every N] [--explain-depth N]
//                    [--build-check-every N] [--measure-check-every N] [--undo-redo-every N]
//                    [--history-every N]
// Several seeds: --seed 1,2,3. Exits with 1 after printing the first fault of a walk.
#include "walk/EditWalk.h"

#include "support/MachineIsolation.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

// Reads the command line into a list of seeds and one set of walk options, then runs one walk per
// seed, in the order given, under a single QApplication; the same options are reused with only the
// seed changed. A MachineIsolation object lives for the whole of main, and the offscreen platform
// is chosen unless the environment already names one, so no display is needed. An unknown flag, or
// a flag whose value is missing, prints the usage and returns 2 before any walk starts. A failing
// walk prints its text and sets the exit status to 1, but later seeds still run.
int main(int argc, char** argv) {
    const MachineIsolation isolation;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    std::vector<std::uint32_t> seeds{1};
    editwalk::Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--seed" && hasValue) {
            seeds.clear();
            std::stringstream list(argv[++i]);
            for (std::string item; std::getline(list, item, ',');) {
                seeds.push_back(static_cast<std::uint32_t>(std::strtoul(item.c_str(), nullptr, 10)));
            }
        } else if (arg == "--steps" && hasValue) {
            options.steps = std::strtoull(argv[++i], nullptr, 10);
        } else if (arg == "--trace") {
            options.trace = true;
        } else if (arg == "--undo-check-every" && hasValue) {
            options.undoCheckEvery = std::strtoull(argv[++i], nullptr, 10);
        } else if (arg == "--explain-depth" && hasValue) {
            options.explainDepth = std::strtoull(argv[++i], nullptr, 10);
        } else if (arg == "--build-check-every" && hasValue) {
            options.buildCheckEvery = std::strtoull(argv[++i], nullptr, 10);
        } else if (arg == "--measure-check-every" && hasValue) {
            options.measureCheckEvery = std::strtoull(argv[++i], nullptr, 10);
        } else if (arg == "--undo-redo-every" && hasValue) {
            options.undoRedoEvery = std::strtoull(argv[++i], nullptr, 10);
        } else if (arg == "--history-every" && hasValue) {
            options.historyEvery = std::strtoull(argv[++i], nullptr, 10);
        } else {
            std::fprintf(stderr,
                         "usage: %s [--seed N[,N...]] [--steps N] [--trace] [--undo-check-every N] "
                         "[--explain-depth N] [--build-check-every N] [--measure-check-every N] "
                         "[--undo-redo-every N] [--history-every N]\n",
                         argv[0]);
            return 2;
        }
    }
    QApplication app(argc, argv);
    int status = 0;
    for (const std::uint32_t seed : seeds) {
        options.seed = seed;
        const auto start = std::chrono::steady_clock::now();
        std::cout << "seed " << seed << ", " << options.steps << " steps" << std::endl;
        const std::string failure = editwalk::runWalk(options, &std::cout);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!failure.empty()) {
            std::cout << failure << std::endl;
            status = 1;
        } else {
            std::cout << "seed " << seed << ": clean after " << options.steps << " steps (" << seconds
                      << " s)" << std::endl;
        }
    }
    return status;
}
