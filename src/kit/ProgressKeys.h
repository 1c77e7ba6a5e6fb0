#pragma once
// Every key of the player's progress and settings, with its type and the default every reader uses. Readers
// and writers in all scenes go through these, so a key is spelled once.
//
//   int level = ProgressKeys::Selected_level.get();      // 1 when absent
//   ProgressKeys::unlockLevel.set(ProgressKeys::unlockLevel.get() + 1);
//   if (ProgressKeys::Coming_From_GP.isYes()) { ...; ProgressKeys::Coming_From_GP.remove(); }
#include <string>
#include <string_view>

namespace ProgressKeys {

/// An integer key.
struct IntKey {
    std::string_view name;
    int defaultValue;
    int get() const;
    /// Read with a default of the caller's own (the main menu's watch-video check reads "unlockLevel" with
    /// 0).
    int get(int readerDefault) const;
    void set(int value) const;
};

/// A string key; "" when absent.
struct StringKey {
    std::string_view name;
    std::string get() const;
    void set(const std::string& value) const;
    /// True only for exactly "Yes": the stored flags compare case-sensitively.
    bool isYes() const;
    void remove() const;
};

/// A float key that is written and never read back.
struct WriteOnlyFloatKey {
    std::string_view name;
    void set(float value) const;
};

/// The value the string flags hold when set.
inline constexpr std::string_view kYes = "Yes";

inline constexpr IntKey Selected_level{"Selected_level", 1};
inline constexpr IntKey unlockLevel{"unlockLevel", 1};
inline constexpr IntKey Selected_Train{"Selected_Train", 0};
inline constexpr IntKey unlockedTrain{"unlockedTrain", 0};
/// Only the wallet reads and writes the coins.
inline constexpr IntKey kTotalCoins{"kTotalCoins", 0};
inline constexpr IntKey comingFirstTime{"comingFirstTime", 0};
inline constexpr IntKey totalMillage_Train{"totalMillage_Train", 0};
inline constexpr StringKey trainMillage{"trainMillage"};
inline constexpr IntKey rateDialoug_show{"rateDialoug_show", 0};
inline constexpr StringKey Coming_From_GP{"Coming_From_GP"};
inline constexpr IntKey unlockIt{"unlockIt", 0};
inline constexpr IntKey ChartBoastPart{"ChartBoastPart", 0};
inline constexpr IntKey MM_Ad_Call{"MM_Ad_Call", 0};
inline constexpr WriteOnlyFloatKey savedVolume{"savedVolume"};
inline constexpr WriteOnlyFloatKey savedMusicVolume{"savedMusicVolume"};
inline constexpr IntKey ConsentAccepted{"ConsentAccepted", 0};

} // namespace ProgressKeys
