/*
 * Routes requests for the browser, vibration and graphics settings to whatever carries them out.
 * Device calls go to one replaceable backend, and an address must pass isWebAddress before openURL
 * hands it on. Graphics calls forward to QualitySettings, so no copy of those values is kept here;
 * the focus flag is the only other state.
 */
#include "engine/platform/Application.h"

#include "engine/Log.h"
#include "engine/render/Screen.h"

#include <cctype>

namespace engine {

namespace {
std::unique_ptr<ApplicationBackend>& backendSlot() {
    // Built on first use and refilled by setBackend and reset, so the slot is not left null and
    // callers may dereference it.
    static std::unique_ptr<ApplicationBackend> b = std::make_unique<ApplicationBackend>();
    return b;
}
} // namespace

bool ApplicationBackend::openURL(const std::string& url) {
    logf("Application: open ", url);
    return true;
}

void ApplicationBackend::vibrate() {
    log("Application: vibrate");
}

bool Application::isWebAddress(std::string_view url) {
    auto startsWithNoCase = [&](std::string_view prefix) {
        if (url.size() < prefix.size()) return false;
        // Only the address is lowered, so the prefix must be given in lower case; the cast keeps
        // std::tolower from receiving a negative value.
        for (size_t i = 0; i < prefix.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
        return true;
    };
    size_t hostAt = 0;
    if (startsWithNoCase("https://"))
        hostAt = 8;
    else if (startsWithNoCase("http://"))
        hostAt = 7;
    else
        return false;
    if (hostAt >= url.size() || url[hostAt] == '/' || url[hostAt] == '?' || url[hostAt] == '#') return false;
    for (char c : url) {
        auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f) return false;
    }
    return true;
}

// Negative values count as off and anything above 4 gives 8, so 3 becomes 4 and 16 becomes 8.
int Application::multisampleCount(int antiAliasing) {
    if (antiAliasing <= 0) return 0;
    if (antiAliasing <= 2) return 2;
    if (antiAliasing <= 4) return 4;
    return 8;
}

bool Application::openURL(const std::string& url) {
    if (!isWebAddress(url)) {
        logf("Application: refused to open \"", url, "\": only http and https addresses are opened");
        return false;
    }
    return backendSlot()->openURL(url);
}

void Application::vibrate() {
    backendSlot()->vibrate();
}

void Application::setQualityLevel(int level, bool applyExpensiveChanges) {
    QualitySettings::setQualityLevel(level, applyExpensiveChanges);
}
int Application::qualityLevel() {
    return QualitySettings::level();
}
void Application::setVSyncCount(int count) {
    QualitySettings::setVSyncCount(count);
}
int Application::vSyncCount() {
    return QualitySettings::vSyncCount();
}
// The menu's "high" asks for 1 sample, meaning "on": it gets the smallest real multisample count.
void Application::setAntiAliasing(int samples) {
    QualitySettings::setAntiAliasing(multisampleCount(samples));
}
int Application::antiAliasing() {
    return QualitySettings::antiAliasing();
}

// A reference taken from backend() dies with the backend it came from, so it must not be kept
// across this call.
void Application::setBackend(std::unique_ptr<ApplicationBackend> backend) {
    backendSlot() = backend ? std::move(backend) : std::make_unique<ApplicationBackend>();
}

ApplicationBackend& Application::backend() {
    return *backendSlot();
}

namespace {
bool g_focused = true;
} // namespace

void Application::setFocused(bool focused) {
    g_focused = focused;
}
bool Application::focused() {
    return g_focused;
}

void Application::reset() {
    backendSlot() = std::make_unique<ApplicationBackend>();
    g_focused = true;
}

} // namespace engine
