#pragma once

#include "layout/TOVEditorLineView.h"
#include "layout/TOVEditorPageView.h"
#include "layout/TOVLayoutController.h"
#include "platform/ui/View.h"

class TOVEditorView;

// The nearest superview of the class, or null: how a view's line and page are found when the views ask for
// them, as long as they stand in the editor's tree.
template <typename T>
T* enclosingViewOfClass(platform::View* view) {
    for (platform::View* v = view != nullptr ? view->superview() : nullptr; v != nullptr;
         v = v->superview()) {
        if (auto* found = dynamic_cast<T*>(v)) {
            return found;
        }
    }
    return nullptr;
}

// A layout controller that only answers the views' lookups of their line, page and editor view, as a
// document window's does; everything else keeps the interface's default. For a window that only shows the
// song (printing, rendering, measuring), where nothing is edited.
class TOVSuperviewLayoutController : public TOVLayoutController {
public:
    explicit TOVSuperviewLayoutController(TOVEditorView* editor = nullptr) : editor_(editor) {}
    void setEditor(TOVEditorView* editor) { editor_ = editor; }

    TOVEditorLineView* layoutViewInquireLineView(platform::View* view) override {
        return enclosingViewOfClass<TOVEditorLineView>(view);
    }
    TOVEditorPageView* layoutViewInquirePageView(platform::View* view) override {
        return enclosingViewOfClass<TOVEditorPageView>(view);
    }
    TOVEditorView* layoutViewInquireEditorView(platform::View*) override { return editor_; }

private:
    TOVEditorView* editor_ = nullptr;
};
