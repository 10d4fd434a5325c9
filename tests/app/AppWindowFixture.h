#pragma once

#include "ProgramDefaults.h"
#include "app/TOVSheetController.h"
#include "glyphs/TOVChordViewFactory.h"
#include "glyphs/TOVObjectViewFactory.h"
#include "layout/TOVEditorBarView.h"
#include "model/Bar.h"
#include "model/Chord.h"
#include "model/TOVUtils.h"
#include "notation/TOVNoteViewFactory.h"
#include "platform/data/ManagedObjectContext.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "support/SongBuilder.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace apptest {

// Types into a field as the user does: the field takes the keyboard, its text is selected and replaced.
inline void typeInto(QLineEdit* field, const QString& typed) {
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, typed);
}

inline void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
    }
}

// Writes a C chord into the bar at the timing and rebuilds the bar's views.
inline Chord* addChordTo(TOVEditorBarView* barView, std::uint64_t timing) {
    Chord* chord =
        barView->bar()->createNewChordWithElemsTiming(TOVChordElems::fromCodes(0, 12, 70, 17), timing);
    barView->bar()->managedObjectContext()->processPendingChanges();
    barView->recreateAllSubViews();
    return chord;
}

// The views of objects, chords and notes as the application makes them.
inline void registerAllViewFactories() {
    TOVUtils::Services services;
    services.objectViewFactory = [] { return TOVObjectViewFactory::singletonInstance(); };
    services.chordViewFactory = [] { return TOVChordViewFactory::singletonInstance(); };
    services.noteViewFactory = [] { return TOVNoteViewFactory::singletonInstance(); };
    TOVUtils::registerServices(services);
}

// Acts in the sheet as the user once it shows on the document window; a sheet the steps leave open is
// cancelled after a while, so that a fault cannot hang the test.
inline void whenShown(TOVSheetController* sheet, std::function<void()> user) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, sheet, user] {
        if (sheet->window()->isVisible()) {
            timer->stop();
            timer->deleteLater();
            user();
            QTimer::singleShot(10000, sheet->window(), [sheet] {
                if (sheet->window()->isVisible()) {
                    ADD_FAILURE() << "the sheet was left open";
                    sheet->cancel();
                }
            });
        }
    });
    timer->start();
}

// An application with fresh user defaults (registered as at start-up), the glyph library's views, and a
// song context of its own.
class AppFixture : public ::testing::Test {
protected:
    void SetUp() override {
        TOVUtils::Services services;
        services.objectViewFactory = [] { return TOVObjectViewFactory::singletonInstance(); };
        TOVUtils::registerServices(services);
    }
    void TearDown() override { TOVUtils::registerServices({}); }

    static platform::UserDefaults& defaults() { return platform::UserDefaults::standard(); }

    ProgramDefaults programDefaults;
    platform::Application app;
    std::unique_ptr<platform::ManagedObjectContext> context = tovtest::makeSongContext();
};

} // namespace apptest
