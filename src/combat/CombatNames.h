/*
 * Gathers the strings by which combat code finds objects and recognises what it touches, along
 * with two log messages. Tags are matched as text, so a changed value must also change on the
 * tagged objects.
 */
#pragma once
// The tags and object names the combat components look for, declared once.
namespace combat_names {

inline constexpr const char* kTagTriggerDialogue = "Trigger Dialogue";
inline constexpr const char* kTagEnemy = "Enemy";
inline constexpr const char* kTagGun = "Gun";
inline constexpr const char* kTagTip = "tip";
inline constexpr const char* kTagTracer = "tracer";
inline constexpr const char* kTagBullet = "bullet";
inline constexpr const char* kTagShootButton = "shoot button";
inline constexpr const char* kTagGunAnimation = "GunAnimation";
inline constexpr const char* kTagGunHideAnimation = "GunHideAnimation";
inline constexpr const char* kTagBox = "Box";
// Separate from kTagPlayer: the homing missile steers by an object with this tag but explodes on
// touching one tagged kTagPlayer.
inline constexpr const char* kTagBulletPlayer = "bulletplayer";
inline constexpr const char* kTagPlayer = "Player";
inline constexpr const char* kTagExplode1_1 = "Explode1_1";
inline constexpr const char* kTagExplode1_2 = "Explode1_2";
inline constexpr const char* kTagExplode4_1 = "Explode4_1";
inline constexpr const char* kTagExplode4_2 = "Explode4_2";
inline constexpr const char* kTagExplode4_3 = "Explode4_3";
inline constexpr const char* kTagExplode4_4 = "Explode4_4";

// These two are log texts, not tags.
inline constexpr const char* kLogNoEnemyLeft = "No enemy left";
inline constexpr const char* kLogLauncherFires = "check";

} // namespace combat_names
