#pragma once
// Settings of the outside services in one place: the addresses the game opens and how the stand-in for the
// ad network behaves.
#include <string_view>

namespace ServiceSettings {

/// Where "rate us" sends the player.
inline constexpr std::string_view kRateUsURL = "https://switchyard.example.org/rate";
/// Where "more games" sends the player.
inline constexpr std::string_view kMoreFunURL = "https://switchyard.example.org/more-games";

/// Seconds (real time) from asking for a rewarded video until it is ready to show.
inline constexpr double kRewardedVideoLoadSeconds = 2.0;
/// Seconds a rewarded video runs before it counts as watched.
inline constexpr double kRewardedVideoShowSeconds = 5.0;
/// Seconds a toast stays on screen.
inline constexpr double kToastSeconds = 3.5;
/// Screen density the banner arithmetic assumes on the desktop: one density-independent pixel per pixel.
inline constexpr float kDesktopDpi = 160.0f;

/// The design-event log in the data folder: one JSON object a line.
inline constexpr std::string_view kAnalyticsFile = "analytics_events.jsonl";

} // namespace ServiceSettings
