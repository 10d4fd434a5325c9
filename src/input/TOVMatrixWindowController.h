#pragma once

#include "input/TOVMatrixRhythmViewDelegate.h"
#include "platform/ui/WindowController.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include <memory>

class Bar;
class TOVMatrixBarView;
class TOVMatrixInputEditor;
class TOVMatrixRhythmView;
class TOVMatrixView;

namespace platform {
class ViewHost;
}

// The rhythm matrix window of one document window: the user paints slashes and rests into one bar at a
// time on a grid of cells that also shows the last beat of the bar before and the first beat of the bar
// after, with the same bars on a small staff beneath. It runs application-modally for the editor of the
// document; every gesture the grid reports is one editor operation in an undo group of its own. The bar
// buttons step through the song; Close and Escape end the run, the notes palette button ends it asking
// for the notes palette.
class TOVMatrixWindowController : public platform::WindowController, public TOVMatrixRhythmViewDelegate {
public:
    // How a run ended.
    enum Result { ResultClose = 0, ResultPaletteMode = 1 };
    // The grid sizes itself; the window is this much wider, and never narrower than kLeastWidth.
    static constexpr double kLeastWidth = 732.0;
    static constexpr double kLeastGridWidth = 632.0;

    TOVMatrixWindowController();
    ~TOVMatrixWindowController() override;

    // Runs the window modally for the editor and answers how the run ended, once the window has closed.
    // Each run starts from ResultClose, so that only that run's own palette button asks for the palette.
    int showCustomDialog(TOVMatrixInputEditor* editor);
    bool running() const { return running_; }
    int result() const { return result_; }
    TOVMatrixInputEditor* editorViewController() const { return editor_; }

    // Ends the run (result ResultClose), or ends it asking for the notes palette.
    void close();
    void toPaletteMode();
    // The grid takes the chosen unit, and the window follows the grid's width.
    void rhythmUnitDidChange();
    // The next (previous) bar of the song, when there is one.
    void goNextBar();
    void goPrevBar();
    // The sextuplet unit is offered only outside eighth-beat metres; there it falls back to sixteenths.
    void updateEnableSextuplet();
    void updateWindowSize();
    // Each commit is one undo step: the group of the last one closes and this one's opens.
    void willStartCommit();
    void didFinishCommit() {}

    // Eighth-beat metres (3/8 to 12/8), whose beat is an eighth.
    static bool isEighthBeatBar(const Bar* bar);

    void shouldInputSlashOnBarFromLength(Bar* bar, std::uint64_t from, std::uint64_t length) override;
    void shouldInputRestOnBarFromLength(Bar* bar, std::uint64_t from, std::uint64_t length) override;
    void shouldInputTripleSlashOnBarFromLength(Bar* bar, std::uint64_t from, std::uint64_t length) override;
    void shouldInputTripleRestOnBarFromLength(Bar* bar, std::uint64_t from, std::uint64_t length) override;
    void shouldInputSextupleSlashOnBarFromLength(Bar* bar, std::uint64_t from, std::uint64_t length) override;
    void shouldInputSextupleRestOnBarFromLength(Bar* bar, std::uint64_t from, std::uint64_t length) override;
    void shouldDeleteUnit(NoteUnit* unit) override;
    void shouldConvertUnitToSlashOrRest(NoteUnit* unit) override;

    // --- The window's parts ---
    QPushButton* buttonPrevBar() const { return buttonPrevBar_; }
    QPushButton* buttonNextBar() const { return buttonNextBar_; }
    QButtonGroup* rhythmUnitMatrix() const { return rhythmUnitMatrix_; }
    QRadioButton* rhythmUnitSextuplet() const { return rhythmUnitSextuplet_; }
    QPushButton* buttonClose() const { return buttonClose_; }
    QPushButton* buttonPaletteMode() const { return buttonPaletteMode_; }
    QGroupBox* boxRhythmUnit() const { return boxRhythmUnit_; }
    QGroupBox* boxBarNumber() const { return boxBarNumber_; }
    QLabel* barNumberLabel() const { return barNumberLabel_; }
    platform::ViewHost* matrixHost() const { return matrixHost_; }
    TOVMatrixRhythmView* rhythmView() const { return rhythmView_.get(); }
    TOVMatrixBarView* barView() const { return barView_.get(); }
    TOVMatrixView* matrixView() const { return matrixView_.get(); }

private:
    // The closing of the window, however it closes: the run ends.
    void windowWillClose();
    // The grid's bar becomes the editor's current bar, and what depends on it follows.
    void takeCurrentBar();
    void updateBarNumber();
    // The frame common to every commit around the editor's operation.
    template <typename Operation>
    void commit(Operation&& operation);

    std::shared_ptr<TOVMatrixView> matrixView_;
    std::shared_ptr<TOVMatrixRhythmView> rhythmView_;
    std::shared_ptr<TOVMatrixBarView> barView_;
    QPointer<QWidget> content_;
    QPointer<platform::ViewHost> matrixHost_;
    QPointer<QPushButton> buttonPrevBar_;
    QPointer<QPushButton> buttonNextBar_;
    QPointer<QButtonGroup> rhythmUnitMatrix_;
    QPointer<QRadioButton> rhythmUnitSextuplet_;
    QPointer<QPushButton> buttonClose_;
    QPointer<QPushButton> buttonPaletteMode_;
    QPointer<QGroupBox> boxRhythmUnit_;
    QPointer<QGroupBox> boxBarNumber_;
    QPointer<QLabel> barNumberLabel_;
    TOVMatrixInputEditor* editor_ = nullptr;
    bool running_ = false;
    int result_ = ResultClose;
};
