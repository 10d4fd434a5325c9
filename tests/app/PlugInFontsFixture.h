#pragma once

#include "glyphs/TOVChordViewFactory.h"
#include "model/TOVUtils.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

// A data folder of the test's own, where the application finds its plug-in font folder
// ("Tovrin2/fonts") and makes its cache beside it; the fixture bundles of tests/fixtures/fonts can be
// copied into it.
class PlugInFontsFolder {
public:
    PlugInFontsFolder() { clearDataFolder(); }
    ~PlugInFontsFolder() { TOVUtils::forgetPluginFontsDirectory(); }
    PlugInFontsFolder(const PlugInFontsFolder&) = delete;
    PlugInFontsFolder& operator=(const PlugInFontsFolder&) = delete;

    std::filesystem::path fontsFolder() const { return data.path() / "Tovrin2" / "fonts"; }
    // Empties the data folder and makes the font folder again.
    void clearDataFolder() {
        std::error_code error;
        std::filesystem::remove_all(data.path() / "Tovrin2", error);
        std::filesystem::create_directories(fontsFolder());
        TOVUtils::forgetPluginFontsDirectory();
    }
    void copyFixture(const std::string& bundle) {
        std::filesystem::create_directories(fontsFolder());
        std::filesystem::copy_file(std::filesystem::path(TOVRIN_TEST_FIXTURES) / "fonts" / bundle,
                                   fontsFolder() / bundle, std::filesystem::copy_options::overwrite_existing);
    }
    // Every path below the data folder.
    std::set<std::string> dataFolderTree() const {
        std::set<std::string> tree;
        for (const auto& item : std::filesystem::recursive_directory_iterator(data.path())) {
            tree.insert(item.path().lexically_relative(data.path()).generic_string());
        }
        return tree;
    }
    // The root code whose glyph key is the given one.
    static int rootCode(const TOVChordViewFactory& chords, const std::string& key) {
        for (int code = 0; code < 64; ++code) {
            if (chords.resourceKeyForStep1Elem(code) == key) {
                return code;
            }
        }
        ADD_FAILURE() << "no root code for " << key;
        return 0;
    }

    const std::filesystem::path& path() const { return data.path(); }

private:
    TempDir data;
    ScopedEnv dataHome{"XDG_DATA_HOME", data.path().string()};
};
