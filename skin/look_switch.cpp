// The skin object's change of look: the backgrounds each look shows, every
// kept drawing of the old look let go, and every skinned window drawn again.
#include "skin/dialog.h"
#include "skin/look.h"
#include "skin/skin_engine.h"
#include "skin/skinned_frame.h"
#include "skin/tooltip.h"

namespace skin {

void SkinEngine::SetLook(Look look) {
    if (look == CurrentLook().look) return;
    // The light background is what the other looks are made from; while one
    // of them is shown, SetBackground changes it here.
    if (CurrentLook().look == Look::Light) lightBackground_ = ShownBackground();
    SetCurrentLook(look);
    ShowBackground(BackgroundForLook());
    for (HWND window : SkinnedWindows()) {
        WindowSkinRecord* record = RecordOfWindow(window);
        if (auto* frame = dynamic_cast<SkinnedFrame*>(record)) {
            frame->ShowOwnBackgroundForLook();
            frame->FreeLayers();
        } else if (auto* dialog = dynamic_cast<SkinnedDialog*>(record)) {
            dialog->FrameLayer.Reset();
            dialog->CloseLitLayer.Reset();
        }
        if (record) record->Dirty = true;
    }
    ColourTooltipsForLook();
    RepaintVisibleWindows();
    // Edits, list frames and combo boxes draw their frames in the non-client
    // paint, which an invalidation alone does not bring.
    for (HWND window : SkinnedWindows())
        if (IsWindowVisible(window))
            RedrawWindow(window, nullptr, nullptr,
                         RDW_FRAME | RDW_ALLCHILDREN | RDW_ERASE | RDW_INVALIDATE);
}

}  // namespace skin
