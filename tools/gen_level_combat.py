"""The gun targets, explosive trucks, rocket launchers and enemy positions of the gun levels, read from each
level file and placed along its route; the gun on the locomotives and the combat templates.

Called by gen_levels.py: level_objects(n, doc, route) returns objects to add under the level's root,
root_components(n, doc) the components of the root itself (the gun of a gun level), gun_parts(i) the gun
carried by locomotive i. Standard library only.

Input, the key "combat" of levels 1, 4 and 8 (other levels have none). Where the train halts in a volume
depends on how fast it came in (the slow Puffer a few metres in, the Bullet up to about 100 m), so each
target stands where the follow camera shows it for all four locomotives, clear of the armour bar:
  "groups": one entry per target, in the order the targets fall:
     "at"       metres along the route where the train runs into the group's volume (the gun comes out)
     "length"   metres of track the volume covers (default 150); the train must stop inside it
     "ahead"    metres past "at" where the target stands beside the track (default 70)
     "side"     "left" or "right" of the direction of travel
     "range"    metres from the track to the target (default 45)
     "launcher" true: a rocket launcher stands beside the target (level 4 has two)
"""

import json
import math
import os

import atomicfile  # noqa: E402  (files written whole or not at all)
import gen_scenes as gs
from gen_scenes import obj, comp, ref, asset, r3, mesh, box, cyl, sphere, modelled

ROOT = gs.ROOT
COMBAT = os.path.join(ROOT, "assets", "resources", "Career", "Combat")
ANIM = os.path.join(ROOT, "assets", "resources", "Career", "Anim")

GUN_LEVELS = (1, 4, 8)
RAIL_Y = 1.0
# The group volumes are a low strip along the rails: every car of a train on the strip is inside it, while
# the gun's ray (from the roof) and the rockets (aimed at the cab) pass above it.
STRIP_WIDTH = 1.0
STRIP_HEIGHT = 1.0
STRIP_CENTRE_Y = RAIL_Y + 0.8

# The names each level's targets, effects and trucks go by.
TARGETS = {
    1: [("Enemy", "spark1_1", "explosion1_1", "ExplodeTruck1_1", "Explode1_1"),
        ("Enemy1", "spark1_2", "explosion1_2", "ExplodeTruck1_2", "Explode1_2")],
    4: [("Enemy4_%d" % k, "spark4_%d" % k, "explosion4_%d" % k, "Explode4_%d" % k, "Explode4_%d" % k)
        for k in range(1, 5)],
    8: [("Enemy8_%d" % k, "spark8_%d" % k, "explosion8_%d" % k, None, None) for k in range(1, 5)],
}
# The fire at each position, by level and group; the two launchers of level 4.
FIRES = {1: ["PlayerDetectFire", "PlayerDetectFire1"],
         4: ["PlayerDetectFire4_1", "PlayerDetectFire4_2", "PlayerDetectFire", "PlayerDetectFire"],
         8: ["PlayerDetectFire"] * 4}
LAUNCHERS = [("PlayerDetectFire4_3", "explosion", "tip", "Fire", "rocket"),
             ("PlayerDetectFire4_4", "explosion1", "tip1", "Fire1", "rocket1")]
TRUCK_TYPES = ["ExplosionTruck", "explodetruck2", "explodetruck3", "explodetruck3"]
TRUCK_MASS = 1000.0
TRUCK_THRUST = 25000.0  # 2.5 g up for a second, then as much down: a throw of about 11 m
ROCKET_VELOCITY = 0  # two units a frame
# Burning pieces of a fallen post, pushed up along their own (tilted) up axes while the blast lasts: 2.5 g
# against gravity's 1, held by drag near 12 m/s, so they fan out of the fireball to about 18 m and go out.
BLAST_MASS = 40.0
BLAST_THRUST = BLAST_MASS * 9.81 * 2.5
BLAST_DRAG = 1.2
BLAST_SECONDS = 2.2

HUD = "GameplayCanvas"


def particles(name, pos=None, rot=None, active=None, **fields):
    return obj(name, [comp("ParticleSystem", **fields)], pos=pos, rot=rot, active=active)


def write_json(path, data):
    atomicfile.write_json(path, data)


# ----------------------------------------------------------------------------------------------
# Effects
# ----------------------------------------------------------------------------------------------

UP = [-90, 0, 0]  # turns an effect's +Z (its emission axis) to the sky


def blast_parts(scale=1.0):
    """A flash, a fireball, a smoke column and flying debris, emitting up; and the flash's light."""
    s = scale
    return [
        particles("Flash", loop=False, duration=0.05, startLifetime=0.28, startSpeed=0.5, startSize=10.0 * s,
                  startColor="#fff6d0", rateOverTime=0.0, burstCount=4, coneAngle=90.0, shapeRadius=0.5 * s),
        particles("Fireball", loop=False, duration=0.35, startLifetime=1.1, startSpeed=6.0 * s, startSize=3.6 * s,
                  startColor="#ff8c1aff", rateOverTime=60.0, burstCount=60, coneAngle=75.0, shapeRadius=1.2 * s,
                  gravityModifier=-0.15),
        particles("Smoke", loop=False, duration=5.0, startLifetime=4.5, startSpeed=3.0 * s, startSize=5.0 * s,
                  startColor="#3a3836c0", rateOverTime=16.0, burstCount=10, coneAngle=22.0, shapeRadius=1.5 * s,
                  gravityModifier=-0.04),
        particles("Debris", loop=False, duration=0.05, startLifetime=2.4, startSpeed=12.0 * s, startSize=0.6 * s,
                  startColor="#2a2420", rateOverTime=0.0, burstCount=45, coneAngle=65.0, shapeRadius=1.0 * s,
                  gravityModifier=1.4),
        obj("FlashLight", [comp("Light", type="Point", intensity=6.0, color="#ffb060", range=70.0 * s)],
            pos=[0, 0, 3 * s]),
    ]


def blast_piece(name, pos, tilt, size, color):
    """One piece of the post, tilted so that its push carries it up and outward; it burns as it flies."""
    return obj(name, [
        comp("Rigidbody", mass=BLAST_MASS, useGravity=True, isKinematic=False, drag=BLAST_DRAG),
        comp("BoxCollider", size=size),
        comp("Blast", thrust=BLAST_THRUST),
    ], [
        box("Chunk", [0, 0, 0], size, color),
        particles("Burn", rot=[90, 0, 0], startLifetime=0.5, startSpeed=1.5, startSize=1.1, startColor="#ff9a30d0",
                  rateOverTime=30.0, coneAngle=30.0, shapeRadius=0.3, gravityModifier=-0.1),
        particles("Trail", rot=[90, 0, 0], startLifetime=2.0, startSpeed=0.5, startSize=1.4,
                  startColor="#34302cb0", rateOverTime=18.0, coneAngle=20.0, shapeRadius=0.3),
    ], pos=pos, rot=tilt)


def blast_props():
    """The pieces a post's explosion throws up, above the post's roof so they start clear of it; the group
    undoes the effect's turn to the sky so the pieces' up axes start near the world's. A deep second boom
    goes with them."""
    pieces = [
        blast_piece("Plate", [0.0, 4.2, 0.6], [0, 0, -12], [2.6, 0.3, 2.0], "#5a5948"),
        blast_piece("Turret", [-2.6, 4.0, -0.8], [-8, 0, 28], [1.4, 0.9, 1.4], "#4a4a3c"),
        blast_piece("Sandbags", [2.8, 3.8, 1.4], [14, 0, -30], [1.8, 0.9, 1.0], "#b9a77a"),
        blast_piece("Drum", [0.8, 4.1, -2.8], [-30, 0, 6], [0.9, 1.3, 0.9], "#3e3a36"),
    ]
    return obj("BlastProps", [comp("TrackBlocker_ExplosionEffect"),
                              comp("AudioSource", clip=asset("Sounds/explosion"), playOnAwake=True, volume=0.8,
                                   pitch=0.55)],
               pieces, rot=[90, 0, 0])


def explosion_effect(name, pos, scale=1.0, active=False):
    return obj(name, [comp("Animation", clip=asset("Career/Anim/targetBlast"), playAutomatically=True),
                      comp("AudioSource", clip=asset("Sounds/explosion"), playOnAwake=True, volume=0.9)],
               blast_parts(scale) + [blast_props()], pos=pos, rot=UP, active=active)


def spark_effect(name, pos, heading):
    # The sparks fly back toward the track, where the shots come from.
    return particles(name, pos=pos, rot=[-20, heading, 0], active=False, loop=False, duration=0.3,
                     startLifetime=0.4, startSpeed=12.0, startSize=0.9, startColor="#ffe9a0",
                     rateOverTime=90.0, burstCount=10, coneAngle=60.0, shapeRadius=0.8, gravityModifier=1.0)


def write_assets():
    write_json(os.path.join(ANIM, "explosionFlash.clip.json"), {
        "length": 0.5, "loop": False,
        "tracks": [{"path": "FlashLight", "property": "active", "keys": [[0, True], [0.35, False]]}]})
    write_json(os.path.join(ANIM, "targetBlast.clip.json"), {
        "length": BLAST_SECONDS, "loop": False,
        "tracks": [{"path": "FlashLight", "property": "active", "keys": [[0, True], [0.35, False]]},
                   {"path": "BlastProps", "property": "active", "keys": [[0, True], [BLAST_SECONDS, False]]}]})
    rocket = obj("Rocket", [
        comp("HomingMissile_Launcher2", velocity=ROCKET_VELOCITY, explosion=asset("Career/Combat/rocketBlast")),
        comp("Rigidbody", isKinematic=True, useGravity=False),
        comp("SphereCollider", isTrigger=True, radius=0.7),
        comp("AudioSource", clip=asset("Sounds/rocketLaunch"), playOnAwake=True, volume=0.6),
    ], [
        cyl("body", [0, 0, 0], 0.28, 2.4, "#d9d6cc", rot=[90, 0, 0]),
        sphere("nose", [0, 0, 1.2], 0.3, "#b7413e"),
        box("finL", [-0.35, 0, -1.0], [0.5, 0.05, 0.5], "#5b5f65"),
        box("finR", [0.35, 0, -1.0], [0.5, 0.05, 0.5], "#5b5f65"),
        box("finU", [0, 0.35, -1.0], [0.05, 0.5, 0.5], "#5b5f65"),
        particles("Flame", pos=[0, 0, -1.3], rot=[0, 180, 0], startLifetime=0.12, startSpeed=8.0, startSize=0.8,
                  startColor="#ffb347", rateOverTime=60.0, coneAngle=12.0),
        particles("Trail", pos=[0, 0, -1.4], rot=[0, 180, 0], startLifetime=1.4, startSpeed=0.6, startSize=1.1,
                  startColor="#c8c4bca0", rateOverTime=45.0, coneAngle=30.0, shapeRadius=0.2),
    ])
    write_json(os.path.join(COMBAT, "rocket.json"), rocket)
    blast = obj("RocketBlast", [comp("Animation", clip=asset("Career/Anim/explosionFlash"), playAutomatically=True),
                                comp("AudioSource", clip=asset("Sounds/explosion"), playOnAwake=True, volume=0.7)],
                blast_parts(0.6), rot=UP)
    write_json(os.path.join(COMBAT, "rocketBlast.json"), blast)
    flash = obj("LaunchFlash", [], [
        particles("Flash", loop=False, duration=0.05, startLifetime=0.25, startSpeed=1.0, startSize=4.0,
                  startColor="#fff0b0", rateOverTime=0.0, burstCount=4, coneAngle=30.0),
        particles("Puff", loop=False, duration=0.4, startLifetime=2.5, startSpeed=2.5, startSize=3.0,
                  startColor="#8c8880b0", rateOverTime=30.0, burstCount=8, coneAngle=50.0, shapeRadius=0.5),
    ])
    write_json(os.path.join(COMBAT, "launchFlash.json"), flash)


# ----------------------------------------------------------------------------------------------
# Placement
# ----------------------------------------------------------------------------------------------

def along(heading):
    h = math.radians(heading)
    return (math.sin(h), math.cos(h))


def beside(route, metres, side, distance):
    """A point `distance` metres to the side of the route at `metres`, and the heading there."""
    p, heading = route.pose(metres)
    fx, fz = along(heading)
    # Right of the direction of travel is (fz, -fx) on the ground.
    s = 1.0 if side == "right" else -1.0
    return [p[0] + s * fz * distance, 0.0, p[2] - s * fx * distance], heading


def facing(from_pos, to_pos):
    """Heading (degrees about y) that turns +Z from one point toward another."""
    return math.degrees(math.atan2(to_pos[0] - from_pos[0], to_pos[2] - from_pos[2]))


def strip(route, start, length):
    """Centre, heading and size of a box holding the track from `start` to `start + length` metres."""
    _, heading = route.pose(start + length / 2)
    fx, fz = along(heading)
    pts = [route.pose(start + length * i / 24)[0] for i in range(25)]
    # Coordinates in the frame of the heading: u along it, v across it.
    us = [p[0] * fx + p[2] * fz for p in pts]
    vs = [p[0] * fz - p[2] * fx for p in pts]
    u0, u1, v0, v1 = min(us), max(us), min(vs), max(vs)
    uc, vc = (u0 + u1) / 2, (v0 + v1) / 2
    centre = [uc * fx + vc * fz, STRIP_CENTRE_Y, uc * fz - vc * fx]
    size = [v1 - v0 + STRIP_WIDTH, STRIP_HEIGHT, u1 - u0]
    return r3(centre), heading, r3(size)


def volume(name, route, start, length, comps, tag=None):
    centre, heading, size = strip(route, start, length)
    return obj(name, [comp("BoxCollider", isTrigger=True, size=size)] + comps, pos=centre, rot=[0, heading, 0],
               tag=tag)


# ----------------------------------------------------------------------------------------------
# Enemy positions
# ----------------------------------------------------------------------------------------------

def bunker(name, pos, heading, tag="Enemy"):
    """A gun emplacement facing the track: the object tagged "Enemy" with the collider the gun's ray hits.
    Its origin is the middle of its body, the point the gun aims at."""
    y = 2.4
    return obj(name, [comp("BoxCollider", size=[8.0, 4.8, 7.0]), comp("healthscript")], [
        modelled("Model", "bunker", pos=[0, -y, 0]),
    ], pos=[pos[0], y, pos[2]], rot=[0, heading, 0], tag=tag)


def truck(name, tag, kind, pos, heading):
    """The wreck the explosion throws: hidden until its target falls, then a body under physics."""
    return obj(name, [
        comp("Rigidbody", mass=TRUCK_MASS, useGravity=True, isKinematic=False),
        comp("BoxCollider", center=[0, 1.65, 0], size=[2.4, 3.1, 7.0]),
        comp(kind, thrust=TRUCK_THRUST),
        comp("sparkstart", sparks=ref_path_placeholder("LandingSparks")),
    ], [
        modelled("Model", "truck"),
        particles("Fire", pos=[0, 2.4, 0], rot=UP, startLifetime=0.8, startSpeed=3.0, startSize=2.0,
                  startColor="#ff8a2ad0", rateOverTime=30.0, coneAngle=25.0, shapeRadius=1.2, gravityModifier=-0.1),
        particles("Smoke", pos=[0, 3.2, 0], rot=UP, startLifetime=4.0, startSpeed=2.5, startSize=3.5,
                  startColor="#2e2c2ab0", rateOverTime=10.0, coneAngle=20.0, shapeRadius=0.8, gravityModifier=-0.03),
        particles("LandingSparks", pos=[0, 0.3, 0], rot=UP, loop=False, duration=0.5, startLifetime=0.6,
                  startSpeed=9.0, startSize=0.35, startColor="#ffe9a0", rateOverTime=60.0, burstCount=30,
                  coneAngle=80.0, gravityModifier=1.2),
    ], pos=[pos[0], 0.3, pos[2]], rot=[0, heading + 90, 0], tag=tag)


def ref_path_placeholder(child):
    # Filled in with the truck's full path once it has one (see fix_refs).
    return {"ref": "@/" + child}


def fix_refs(node, path):
    """Replaces "@/child" references under node with paths from the scene root."""
    here = path + "/" + node["name"] if path else node["name"]
    for c in node.get("components", []):
        for k, v in c.get("fields", {}).items():
            if isinstance(v, dict) and isinstance(v.get("ref"), str) and v["ref"].startswith("@/"):
                v["ref"] = here + "/" + v["ref"][2:]
    for child in node.get("children", []):
        fix_refs(child, here)


def launcher(name, pos, heading):
    """A rocket launcher: the launch point sits at the mouth of its tube rack, turned toward the track."""
    return obj(name, [], [
        modelled("Model", "rocket_launcher"),
        obj("Rack", pos=[0, 2.0, 1.4], rot=[-18, 0, 0], children=[obj("LaunchPoint"), obj("NoFire", active=False)]),
    ], pos=pos, rot=[0, heading, 0])


def enemy_fire(name, pos, heading):
    """The post firing back while a train is near: muzzle flames from its slit and a burning drum."""
    return obj(name, [], [
        particles("Muzzle", pos=[0, 2.9, 3.0], startLifetime=0.12, startSpeed=14.0, startSize=1.0,
                  startColor="#ffd36b", rateOverTime=28.0, coneAngle=8.0, shapeRadius=1.2),
        cyl("drum", [5.2, 0.7, 2.0], 0.6, 1.4, "#3e3a36"),
        particles("DrumFire", pos=[5.2, 1.6, 2.0], rot=UP, startLifetime=0.7, startSpeed=2.5, startSize=1.4,
                  startColor="#ff7a1ad8", rateOverTime=24.0, coneAngle=18.0, shapeRadius=0.4,
                  gravityModifier=-0.1),
    ], pos=pos, rot=[0, heading, 0])


def keep_clear(n, doc, route):
    """Where the scenery must leave room in a gun level: round each post (its pad, truck and launcher) and
    along the lines of sight to it from the stretch where the train halts. Segments (x0, z0, x1, z1, r):
    a tree or house within r of one would hide the target or stand on its pad."""
    if n not in GUN_LEVELS or "combat" not in doc:
        return []
    out = []
    for g in doc["combat"].get("groups", []):
        at, length = float(g["at"]), float(g.get("length", 150))
        pos, _ = beside(route, at + float(g.get("ahead", 70)), g.get("side", "right"), float(g.get("range", 45)))
        out.append((pos[0], pos[2], pos[0], pos[2], 27.0))
        for i in range(5):
            p, _ = route.pose(at + length * i / 4)
            out.append((p[0], p[2], pos[0], pos[2], 7.0))
    return out


def level_objects(n, doc, route):
    if n not in GUN_LEVELS or "combat" not in doc:
        return []
    write_assets()
    groups = doc["combat"].get("groups", [])
    names = TARGETS[n]
    if len(groups) != len(names):
        raise SystemExit("level %d: \"combat\" needs %d groups, one per target, not %d" % (n, len(names), len(groups)))
    root = "Level_%d/Combat" % n
    kids = []
    launchers_used = 0
    for k, g in enumerate(groups):
        at = float(g["at"])
        length = float(g.get("length", 150))
        ahead = float(g.get("ahead", 70))
        side = g.get("side", "right")
        distance = float(g.get("range", 45))
        if side not in ("left", "right"):
            raise SystemExit("level %d, group %d: \"side\" must be \"left\" or \"right\"" % (n, k + 1))
        if at < 0 or at + length > route.length():
            raise SystemExit("level %d, group %d: the volume %g..%g m leaves the route (%g m)"
                             % (n, k + 1, at, at + length, route.length()))
        target_name, spark, explosion, truck_name, truck_tag = names[k]
        pos, _ = beside(route, at + ahead, side, distance)
        track_point, _ = route.pose(at + ahead)
        face = facing(pos, track_point)
        fx, fz = along(face)
        front = [pos[0] + fx * 4.2, 3.2, pos[2] + fz * 4.2]
        group = obj("Group%d" % (k + 1), children=[
            # Its top a little over the ground squares of the line's pieces, which it may reach.
            box("Pad", [pos[0], -0.46, pos[2]], [34, 1.0, 34], "#5d5440"),
            bunker(target_name, pos, face),
            spark_effect(spark, front, face),
            explosion_effect(explosion, [pos[0], 2.0, pos[2]], scale=2.2),
            enemy_fire("EnemyFire", pos, face),
        ])
        # The ground the wreck lands on.
        group["children"][0]["components"].append(comp("BoxCollider"))
        post_comps = [comp(FIRES[n][k], Fire=ref("%s/Group%d/EnemyFire" % (root, k + 1))),
                      comp("PlayerHealth", gsh=ref("GameController"), HealthBar=ref(HUD + "/HealthBar"),
                           Outerbar=ref(HUD + "/Outerbar"), ShootButton=ref(HUD + "/ShootButton"))]
        if truck_name:
            off = [pos[0] - fz * 9.0, 0, pos[2] + fx * 9.0]
            group["children"].append(truck(truck_name, truck_tag, TRUCK_TYPES[k], off, face))
        if g.get("launcher"):
            if launchers_used >= len(LAUNCHERS):
                raise SystemExit("level %d: no more than %d launchers" % (n, len(LAUNCHERS)))
            kind, f_explosion, f_tip, f_fire, f_rocket = LAUNCHERS[launchers_used]
            launchers_used += 1
            lp = [pos[0] + fz * 11.0, 0, pos[2] - fx * 11.0]
            group["children"].append(launcher("Launcher", lp, face))
            base = "%s/Group%d/Launcher/Rack" % (root, k + 1)
            post_comps.append(comp(kind, **{f_explosion: asset("Career/Combat/launchFlash"),
                                            f_tip: ref(base + "/LaunchPoint"), f_fire: ref(base + "/NoFire"),
                                            f_rocket: asset("Career/Combat/rocket")}))
        group["children"].append(volume("TriggerDialogue", route, at, length, [], tag="Trigger Dialogue"))
        group["children"].append(volume("EnemyPost", route, at, length, post_comps))
        kids.append(group)
    sounds = obj("CombatSounds", children=[
        obj("Gunfire", [comp("AudioSource", clip=asset("Sounds/gunFire"), loop=True, playOnAwake=False, volume=0.55)]),
        obj("Blast", [comp("AudioSource", clip=asset("Sounds/explosion"), playOnAwake=False, volume=1.0)]),
    ])
    combat = obj("Combat", children=kids + [sounds])
    fix_refs(combat, "Level_%d" % n)
    return [combat]


def root_components(n, doc):
    """The gun of a gun level, on its root: the references of its targets, effects and sounds."""
    if n not in GUN_LEVELS or "combat" not in doc:
        return []
    root = "Level_%d/Combat" % n
    fields = {"gph": ref("GameController"), "bulletsound": ref(root + "/CombatSounds/Gunfire"),
              "Explode": ref(root + "/CombatSounds/Blast"), "Shootbutton": ref(HUD + "/ShootButton")}
    for k, (target, spark, explosion, _, _) in enumerate(TARGETS[n]):
        group = "%s/Group%d/" % (root, k + 1)
        fields[target] = ref(group + target)
        fields[spark] = ref(group + spark)
        fields[explosion] = ref(group + explosion)
    return [comp("raycastGun", **fields)]


# ----------------------------------------------------------------------------------------------
# The gun on the locomotives
# ----------------------------------------------------------------------------------------------

# Where the muzzle stands with the gun out of its hatch (the model's "Lift" folds the gun into the roof
# while it is put away).
MUZZLE = [0, 1.1, -3.0]


def gun_parts(wagon_path):
    """The gun on the roof of the first wagon: the turret that turns to the target (its barrels and muzzle
    point along its -Z, so the muzzle faces the target), the hatch lid, and the come-out and put-away
    moves, which play the gun model's own animations on the turret."""
    flash = particles("MuzzleFlash", startLifetime=0.07, startSpeed=5.0, startSize=1.3, startColor="#fff1a0",
                      rateOverTime=45.0, coneAngle=25.0)
    flash["tag"] = "bullet"
    muzzle = obj("tip", [], [
        obj("tracer", [comp("LineRenderer", useWorldSpace=True, width=0.22, color="#ffe27aee",
                            points=[[0, 0, 0], [0, 0, 1]])], [flash], tag="tracer"),
    ], pos=MUZZLE, rot=[0, 180, 0], tag="tip")
    lid = cyl("Box", [0, 0.3, 0], 1.15, 0.14, "#55603f")
    lid["tag"] = "Box"
    return obj("Gun", [], [
        lid,
        modelled("Turret", "gun", comps=[comp("LookatTarget")], children=[muzzle]),
        obj("GunAnimation", [comp("Animation", clip=asset("Career/Anim/gunOut"), playAutomatically=True)],
            tag="GunAnimation"),
        obj("GunHideAnimation", [comp("Animation", clip=asset("Career/Anim/gunAway"), playAutomatically=True)],
            tag="GunHideAnimation"),
    ], pos=[0, 4.25, 0.6], tag="Gun")


def make_assets(write_json, anim_dir):
    """The gun's moves: the model's animations, played from beside the turret."""
    for name, animation in (("gunOut", "GunAnimation"), ("gunAway", "GunHideAnimation")):
        write_json(os.path.join(anim_dir, name + ".clip.json"), {"from": "Models/gun#" + animation, "at": "../Turret"})


def aim_point():
    """What the rockets fly at: the first child of the object tagged "bulletplayer", high in the cab."""
    return obj("RocketAim", children=[obj("Aim", pos=[0, 3.6, 0.5])], tag="bulletplayer")
