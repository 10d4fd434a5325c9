#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tovtest {

// The songs of the render corpus (render/corpus.txt below the fixtures folder), as paths below that folder,
// in the list's order; lines starting with '#' and empty lines are left out.
inline std::vector<std::filesystem::path> renderCorpus(const std::filesystem::path& fixtures) {
    std::vector<std::filesystem::path> songs;
    std::ifstream list(fixtures / "render" / "corpus.txt");
    for (std::string line; std::getline(list, line);) {
        if (!line.empty() && line.front() != '#') {
            songs.emplace_back(line);
        }
    }
    return songs;
}

} // namespace tovtest
