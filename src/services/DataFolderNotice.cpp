/*
 * Warns the player on screen when the data folder is unusable. A system added to the engine during
 * static initialisation reacts to scene loads: if there is a problem to report and the player has
 * not closed the notice, it builds one. The closed flag lives in memory, so a new run warns again.
 */
#include "services/DataFolderNotice.h"

#include "engine/DataFolder.h"
#include "engine/Engine.h"
#include "engine/TextEscape.h"
#include "engine/ui/UI.h"
#include "services/OverlayWidgets.h"

namespace DataFolderNotice {
namespace {

bool g_dismissed = false;

class Notice : public engine::EngineSystem {
  public:
    void onSceneLoaded(engine::Scene&) override {
        const std::string t = text();
        if (t.empty() || g_dismissed) return;
        // A notice still standing from an earlier load is kept, so two never stack up.
        if (engine::GameObject::find(kNoticeName)) return;
        engine::GameObject* canvas = OverlayWidgets::makeCanvas(kNoticeName, 30000);
        engine::GameObject* box =
            OverlayWidgets::makePanel(canvas, "Box", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1200, 420},
                                      engine::Color{0.12f, 0.1f, 0.1f, 0.95f});
        engine::GameObject* label = OverlayWidgets::makePanel(
            box, "Message", {0.5f, 0.0f}, {0.5f, 0.0f}, {0, 30}, {1140, 260}, engine::Color{0, 0, 0, 0});
        OverlayWidgets::makeLabel(label, "Label", t, 30);
        OverlayWidgets::makeButton(box, kButtonClose, "OK", {0.5f, 0.82f}, {0, 0}, {220, 80}, [] {
            // dismiss() just sets the flag, so the canvas is removed separately. It is looked up
            // by name, which spares the handler a pointer that could go stale.
            dismiss();
            if (engine::GameObject* n = engine::GameObject::find(kNoticeName)) {
                n->setActive(false);
                engine::destroy(n);
            }
        });
    }
};

Notice& notice() {
    static Notice n;
    return n;
}

// The value is not read; initialising it is what adds the system. notice() builds its object on
// the first call, so it exists before its address is handed over.
[[maybe_unused]] const bool g_registered = (engine::Engine::get().addSystem(&notice()), true);

} // namespace

std::string text() {
    const std::string& problem = engine::DataFolder::problem();
    if (problem.empty()) return "";
    return "Nothing you save can be kept: the data folder " +
           engine::escapeForLog(engine::DataFolder::path().string()) + " " + problem +
           ". Make it a folder you can write to, or start the game with --data-dir FOLDER.";
}

void dismiss() {
    g_dismissed = true;
}

void reset() {
    g_dismissed = false;
}

} // namespace DataFolderNotice
