/*
 * Turns live input into script lines in a text file, with the stream's open state serving as the
 * recording flag. start() writes the header and starting state, then installs an input observer
 * that hands each event to onEvent(). beforeFrame() adds size and focus changes by comparing with
 * the last values written, and finish() detaches the observer and closes the file.
 */
#include "engine/script/SessionRecorder.h"

#include "engine/Log.h"
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/render/Screen.h"

#include <cstdio>

namespace engine {
namespace {

// Pixels as the event carried them: enough digits that the replay routes the very same point.
std::string number(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
    return buf;
}

const char* actionName(PointerAction a) {
    switch (a) {
    case PointerAction::Down:
        return "down";
    case PointerAction::Up:
        return "up";
    case PointerAction::Move:
        break;
    }
    return "move";
}

} // namespace

SessionRecorder::~SessionRecorder() {
    if (recording()) finish();
}

bool SessionRecorder::start(const std::string& file, const Header& h) {
    out_.open(file, std::ios::out | std::ios::trunc);
    if (!out_) {
        logf("Record: cannot write ", file, "; the session is not recorded");
        return false;
    }
    file_ = file;
    baseFrame_ = Engine::get().frameCount();
    width_ = Screen::width();
    height_ = Screen::height();
    focused_ = Application::focused();
    out_ << "# Switchyard session, recorded by " << h.version << "\n";
    out_ << "# replay: switchyard --headless --seed " << h.seed;
    if (!h.scene.empty()) out_ << " --scene " << h.scene;
    out_ << " --script FILE --quit-after-script\n";
    out_ << "# seed " << h.seed << "\n";
    out_ << "at 0 resize " << width_ << " " << height_ << "\n";
    // Only a lost focus is written; without this line the session began focused.
    if (!focused_) out_ << "at 0 focus out\n";
    out_.flush();
    // The observer captures a raw this, so it must be removed before the recorder dies; the
    // destructor does that through finish().
    Input::setObserver([this](const InputEvent& e) { onEvent(e); });
    logf("Record: writing the session to ", file, " (seed ", h.seed, ")");
    return true;
}

// Counts from the frame in which start() ran: with baseFrame_ 120, an event in engine frame 134 is
// stamped 14.
long long SessionRecorder::frame() const {
    return Engine::get().frameCount() - baseFrame_;
}

void SessionRecorder::onEvent(const InputEvent& e) {
    out_ << "at " << frame() << " ";
    switch (e.type) {
    case InputEvent::Type::Pointer:
        out_ << "pointer " << number(e.position.x) << " " << number(e.position.y) << " "
             << actionName(e.action);
        break;
    case InputEvent::Type::Key:
        out_ << "key " << (e.down ? "down " : "up ") << Input::keyName(e.key);
        break;
    case InputEvent::Type::Text:
        // JSON quoting escapes line breaks, so typed text cannot split its script line.
        out_ << "text " << Json(e.text).dump();
        break;
    case InputEvent::Type::Scroll:
        out_ << "wheel " << number(e.scroll.x) << " " << number(e.scroll.y);
        break;
    }
    out_ << "\n";
}

void SessionRecorder::beforeFrame() {
    if (!recording()) return;
    if (Screen::width() != width_ || Screen::height() != height_) {
        width_ = Screen::width();
        height_ = Screen::height();
        out_ << "at " << frame() << " resize " << width_ << " " << height_ << "\n";
    }
    if (Application::focused() != focused_) {
        focused_ = Application::focused();
        out_ << "at " << frame() << " focus " << (focused_ ? "in" : "out") << "\n";
    }
    out_.flush();
}

void SessionRecorder::finish() {
    if (!recording()) return;
    // Detached first, so that no event is written to a closed stream.
    Input::setObserver(nullptr);
    out_ << "at " << frame() << "\n";
    out_.close();
    // Stream errors stick, so this also catches a write that failed earlier in the session.
    if (!out_)
        logf("Record: ", file_, " could not be written to the end");
    else
        logf("Record: the session is in ", file_);
}

} // namespace engine
