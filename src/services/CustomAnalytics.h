#pragma once
// Design events of the game ("Level_Selection_Screen", "User_Started_3"...). With no analytics service on
// the desktop, each event is appended as one JSON line {"name": ..., "time": ...} to a file in the data
// folder. Recording never fails the caller: an error becomes a log line.
#include <string>

class CustomAnalytics {
  public:
    /// Blanks in the name become "_".
    static void logDesignEvent(const std::string& name);
};
