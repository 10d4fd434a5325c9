// tovrin_make_bench_song [--chords] N OUTDIR: writes OUTDIR/leadN.tovz, the benchmark lead sheet of N bars,
// or with --chords OUTDIR/chordsN.tovz, the chord-heavy lead sheet, through the model and the "tovz" writer.
// The benchmarks and timed scripts make their songs with it.
#include "BenchSong.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    const bool chords = argc == 4 && std::strcmp(argv[1], "--chords") == 0;
    const int first = chords ? 2 : 1;
    char* end = nullptr;
    const unsigned long long bars = argc == first + 2 ? std::strtoull(argv[first], &end, 10) : 0;
    if (argc != first + 2 || bars < 1 || *end != '\0') {
        std::fprintf(stderr, "usage: tovrin_make_bench_song [--chords] BARS OUTDIR\n");
        return 2;
    }
    if (!(chords ? benchsong::writeChordSong(bars, argv[first + 1])
                 : benchsong::writeBenchSong(bars, argv[first + 1]))) {
        std::fprintf(stderr, "tovrin_make_bench_song: the song cannot be written into %s\n", argv[first + 1]);
        return 1;
    }
    return 0;
}
