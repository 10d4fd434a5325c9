// Starts as the program does up to its font list, in the data folder of XDG_DATA_HOME, and prints the
// list: one line per font, its display name and, for plug-in fonts, whether its root C is its own glyph
// ("own") or came from "Default" ("default"). The test of two instances starting together runs two.
#include "app/TOVApplicationController.h"
#include "glyphs/TOVChordViewFactory.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    TOVApplicationController delegate;
    delegate.applicationWillFinishLaunching();
    TOVChordViewFactory& chords = *TOVChordViewFactory::singletonInstance();
    const auto& fonts = TOVApplicationController::plugInFonts();
    for (std::size_t i = 0; i < fonts.size(); ++i) {
        std::string line = fonts[i].displayName;
        if (i > 0) {
            // Root 0 is C.
            const bool own = chords.bezierPathForStep1FontID(0, fonts[i].fontID) !=
                             chords.bezierPathForStep1FontID(0, "Default");
            line += own ? " own" : " default";
        }
        std::printf("%s\n", line.c_str());
    }
    return 0;
}
