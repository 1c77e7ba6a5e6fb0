"""The stop markers, end zones and crash triggers of the career levels, read from each level file and placed
along its route; the passengers (people models that walk to the wagons' doors), the wagons' door
animators, the explosion and the loose cargo.

Called by gen_levels.py: level_objects(n, doc, route) for every level returns objects to add under the
level's root; passengers(...) fills the first station; wagon_door_parts(...) gives the door animator of a
wagon; pick_up_component(levels) the pick-up door handler of the level controller; make_assets() writes the
clips, controllers, materials and the explosion template.

Keys of a level file read here (metres are distances along the route a correct driver takes from the
spawn point; the generator moves a zone to the nearest straight stretch so its box lies along the track):
  "endZone"  {"at": M, "length": L}     the end zone: brake to a halt inside it (bus: drive into it)
  "stops"    [{"at": M}, ...]           pick-up stop markers (levels of the pick-up table); the first has
                                        waiting passengers and a blocker ahead that the doors' closing
                                        removes; a later one in the same level has neither
  "crashes"  [{"at": M, "kind": K}, or {"pos": [X, Z], "heading": DEG, "kind": K}, ...]
                                        crash triggers: K "buffer" (a buffer stop at a dead end) or
                                        "train" (wagons standing on the line)
  "cargo"    {"wagon": I, "sideAccel": A}
                                        crates lashed on the roof of wagon I; taking a curve with more side
                                        acceleration than A (units/s^2) throws them onto the ground
"""

import math

from gen_scenes import obj, comp, ref, asset, r3, mesh, box, cyl, sphere, modelled

TRAIN_LEVELS = {1, 3, 4, 6, 7, 8, 10, 11, 13, 15}
BUS_LEVELS = {2, 5, 9, 12, 14}
# The pick-up table: stop index by level.
PICK_UP = {2: 0, 3: 1, 4: 2, 5: 3, 7: 4, 8: 5, 10: 6, 12: 7, 13: 8, 15: 9}

TAG_END = "LevelComplete_Call"
TAG_STOP = "Train_Stop"
TAG_CRASH = "Train_Collided_TriggerFail"
TAG_GROUND = "Terren"

# What the fail dialog says of each crash trigger (the `FailReason` on it).
WHY_DEAD_END = "Wrong way at the fork: the train ran into the buffer stop. Steer the way the blue board's arrow points."
WHY_BUFFER = "The train ran into a buffer stop."
WHY_BLOCKER = "Past the stop and into its barrier: come to rest on the yellow band and open the doors."
WHY_WAGONS = "The train ran into wagons standing on the line."
WHY_OTHER_TRAIN = "The train ran into the other train: halt at the red signal until it has passed."
WHY_CAR = "The bus ran into a car: keep to your own lane."


def fail_reason(why):
    return comp("FailReason", reason=why)

STOP_LENGTH = 45.0
BLOCKER_GAP = 8.0           # from the marker's far end to the blocker: under a vehicle's length, so a
                            # train that comes to rest short of the blocker still stands on the band
STOP_STRETCH = STOP_LENGTH + 32.0  # the straight a stop is laid on
PLATFORM_SIDE = 5.2         # platforms stand this far left of the track's centre line
BUS_PLATFORM_SIDE = 7.6     # bus stops stand this far right of the road's centre line, clear of the road


# ----------------------------------------------------------------------------------------------
# Geometry along the route
# ----------------------------------------------------------------------------------------------

def left_of(heading):
    """The unit vector to the left of a heading (degrees about y, 0 = +z)."""
    h = math.radians(heading)
    return (-math.cos(h), math.sin(h))


def ahead_of(heading):
    h = math.radians(heading)
    return (math.sin(h), math.cos(h))


def offset(pos, heading, lateral, along=0.0, y=None):
    """A point `lateral` units to the left (negative: right) and `along` units ahead of pos."""
    lx, lz = left_of(heading)
    ax, az = ahead_of(heading)
    return r3([pos[0] + lx * lateral + ax * along, pos[1] if y is None else y, pos[2] + lz * lateral + az * along])


def straight_stretch(route, want, length, margin=60.0):
    """The start (metres) of a straight stretch of `length` nearest to `want`, so a box lies along the rails."""
    total = route.length()

    def straight(s):
        hs = [route.pose(s + length * k / 4.0)[1] for k in range(5)]
        return max(abs(((h - hs[0]) + 180) % 360 - 180) for h in hs) < 0.5

    for step in range(0, 400):
        for s in (want + step * 2.5, want - step * 2.5):
            if margin <= s <= total - length - margin and straight(s):
                return s
    return max(margin, min(want, total - length - margin))


# ----------------------------------------------------------------------------------------------
# People
# ----------------------------------------------------------------------------------------------

PERSON_MODELS = 6  # person_0 .. person_5: three builds in two sets of clothes each


def person(name, k, pos, heading, path_ref, speed):
    """A passenger: one of the people models, whose "isWalking" clip swings the legs and arms."""
    look = k % PERSON_MODELS
    return modelled(name, "person_%d" % look, comps=[
        comp("Animator", controller=asset("Career/Anim/person_%d" % look)),
        comp("WaypointMover", enabled=False, pathRoot=ref(path_ref), speed=round(speed, 3), rotateToPath=True),
        comp("BoxCollider", center=[0, 0.9, 0], size=[0.5, 1.8, 0.5]),
    ], pos=pos, rot=[0, heading, 0])


def door_path(name, wagon, stand, lateral_edge, lateral_door, along, y, bus=False):
    """Two points that ride with a wagon's doorway: the platform edge in front of it, then the doorway."""
    side = -1.0 if not bus else 1.0
    pts = []
    for i, lat in enumerate((lateral_edge, lateral_door)):
        pts.append(obj("p%d" % i, [comp("WagonDoorPoint", wagon=wagon, lateral=round(side * lat, 3), along=along,
                                        height=y)], pos=stand))
    return obj(name, children=pts)


def boarding_group(prefix, group_name, anchor, heading, count, y, walk_seconds, bus=False, spread=14.0,
                   doors=(8.0, -3.0)):
    """Waiting passengers beside the track at `anchor` and the paths that take them into the doors.

    `doors` are where the doorways are expected, in metres ahead of the anchor, front wagon first (the
    paths follow the real doorways at run time; the walking speed is set for these). The ahead half of
    the group boards the front wagon. Returns (group, paths): the group's children are the passengers
    only, as the door handlers count them."""
    people, paths = [], []
    side = 1.0 if not bus else -1.0
    platform_side = BUS_PLATFORM_SIDE if bus else PLATFORM_SIDE
    for k in range(count):
        along = -spread / 2 + spread * k / max(1, count - 1)
        lateral = platform_side + 1.6 + (k % 2) * 0.7
        stand = offset(anchor, heading, side * lateral, along, y)
        if bus:
            wagon, door = -1, doors[0]
        else:
            front = k >= count // 2
            wagon, door = (0, doors[0]) if front else (1, doors[1])
        path_name = "path%d" % k
        paths.append(door_path(path_name, wagon, stand, 2.9, 0.6, 3.6 if bus else 0.0, y, bus))
        distance = math.hypot(lateral - 2.9, along - door) + 1.0
        people.append(person("person%d" % k, k + len(prefix), stand, heading - 90 * side,
                             prefix + "/Paths/" + path_name, distance / walk_seconds))
    return obj(group_name, [comp("Person_MovementHandler")], people), obj("Paths", children=paths)


def first_station_passengers(level_name, spawn_pos, heading, d):
    """The first station's waiting passengers and their paths (the group is the station's child 0).

    They walk as the door button is pressed and reach the doorways after the wagons' doors have opened
    (d seconds later) and before the button comes back (2 d)."""
    # The wagons stand behind the spawn point: their doorways about 11 and 22 metres back.
    anchor = offset(spawn_pos, heading, 0.0, -19.0)
    return boarding_group(level_name + "/FirstStation", "Passengers", anchor, heading, 6, 1.1, 1.5 * d)


# ----------------------------------------------------------------------------------------------
# Wagons
# ----------------------------------------------------------------------------------------------

def wagon_door_parts(model):
    """The doors' animator and the doorway trigger of a coach whose model (`model`, on the wagon's child
    "Model") has the door leaves "doorL" and "doorR" and their animations.

    Returns (wagon components, wagon children). The leaves slide along the body on "open_trainDoors"."""
    comps = [comp("Animator", controller=asset(door_controller(model)))]
    children = [obj("DoorwayTrigger", [comp("BoxCollider", isTrigger=True, center=[0, 2.0, 0], size=[3.2, 3.0, 2.4]),
                                       comp("DisablePerson_TrainEvent")])]
    return comps, children


COACH_MODELS = ("coach_puffer", "coach_regional", "coach_express", "coach_bullet")


def door_controller(model):
    return "Career/Anim/doors_" + model


def bus_door_parts():
    """The bus's doorway trigger (front right), where passengers of a bus stop board."""
    return [obj("DoorwayTrigger", [comp("BoxCollider", isTrigger=True, center=[1.2, 1.6, 3.6], size=[1.2, 2.8, 2.0]),
                                   comp("DisablePerson_TrainEvent")])]


# ----------------------------------------------------------------------------------------------
# End zones, stops, blockers, crashes, cargo
# ----------------------------------------------------------------------------------------------

def zone_box(name, tag, centre, heading, width, length, material, comps=None, children=None, active=None):
    """A flat band on the rails that is also the trigger: scaled, so its box is width x 6 x length."""
    return obj(name, [mesh("box", material=material),
                      comp("BoxCollider", isTrigger=True, center=[0, 30, 0], size=[1, 60, 1])] + (comps or []),
               children, pos=[centre[0], centre[1], centre[2]], rot=[0, heading, 0], scale=[width, 0.1, length],
               tag=tag, active=active)


def platform(name, centre, heading, length, side, roof_colour, sign_colour):
    """A platform beside the track (left) or the road (right) with a roof on posts and a name board."""
    pos = offset(centre, heading, side * (PLATFORM_SIDE if side > 0 else BUS_PLATFORM_SIDE), 0.0, 0.0)
    s = side
    return obj(name, pos=pos, rot=[0, heading, 0], children=[
        box("deck", [0, 0.55, 0], [4.5, 1.1, length], "#cfc8b8"),
        box("edge", [s * 2.0, 1.12, 0], [0.4, 0.05, length], "#e8c547"),
        box("roof", [-s * 1.0, 4.2, 0], [3.2, 0.3, length * 0.5], roof_colour),
        box("post1", [-s * 1.6, 2.65, -length * 0.2], [0.3, 3.1, 0.3], "#5b5f65"),
        box("post2", [-s * 1.6, 2.65, length * 0.2], [0.3, 3.1, 0.3], "#5b5f65"),
        box("board", [-s * 1.6, 3.4, length * 0.36], [0.2, 1.1, 4.0], sign_colour),
    ])


def gantry(name, centre, heading, half_width, entry=False):
    """A gantry over the track on two posts. The end zone's entry gantry (`entry`) has a green and white
    board and a tall green beacon seen from far off: the zone begins under it, so a train that comes to rest
    past it has arrived. The far gantry's black and white chequer marks where the zone ends."""
    squares = []
    light, dark = ("#f4f4f4", "#2e9d57") if entry else ("#f4f4f4", "#1c1c1c")
    for row in range(2):
        for col in range(10):
            colour = light if (row + col) % 2 == 0 else dark
            squares.append(box("sq%d_%d" % (row, col), [-half_width + (col + 0.5) * half_width / 5, 8.9 - row * 0.9, 0],
                               [half_width / 5, 0.9, 0.25], colour))
    parts = [
        box("postL", [-half_width - 0.3, 4.7, 0], [0.5, 9.4, 0.5], "#3b4450"),
        box("postR", [half_width + 0.3, 4.7, 0], [0.5, 9.4, 0.5], "#3b4450"),
        box("beam", [0, 9.8, 0], [half_width * 2 + 1.2, 0.4, 0.5], "#3b4450"),
        obj("Board", children=squares),
    ]
    if entry:
        parts += [box("beaconMast", [half_width + 3.0, 8.0, 0], [0.35, 16, 0.35], "#3b4450"),
                  sphere("beacon", [half_width + 3.0, 16.4, 0], 0.9, "#3ddc62")]
    return obj(name, pos=centre, rot=[0, heading, 0], children=parts)


END_AHEAD = 150.0   # the board before an end zone, in metres before the zone begins
SIGN_SIDE = 5.5     # boards beside the track stand this far from its centre line


def end_ahead_sign(name, pos, heading):
    """A green board with a chequered band on a post, turned to face the train: the end zone is near, time
    to brake. It stands as far before the zone as the yellow boards stand before the pick-up stops."""
    squares = [box("sq%d_%d" % (row, col), [-1.5 + (col + 0.5) * 0.5, 6.55 + row * 0.5, 0.15], [0.5, 0.5, 0.06],
                   "#f4f4f4" if (row + col) % 2 == 0 else "#1c1c1c") for row in range(2) for col in range(6)]
    return obj(name, pos=[pos[0], 0, pos[2]], rot=[0, heading + 180, 0], children=[
        box("post", [0, 3.0, 0], [0.35, 6, 0.35], "#3b3b3b"),
        box("board", [0, 7.0, 0], [4.0, 3.0, 0.2], "#2e9d57"),
    ] + squares)


def end_zone(n, doc, route):
    spec = doc.get("endZone") or {}
    length = float(spec.get("length", 60.0))
    want = float(spec.get("at", route.length() - 200.0))
    bus = n in BUS_LEVELS
    s = straight_stretch(route, want, length)
    centre, heading = route.pose(s + length / 2)
    start, _ = route.pose(s)
    end, _ = route.pose(s + length)
    width = 11.0 if bus else 8.0
    half = width / 2 + (0.5 if bus else 1.0)
    zone = zone_box("EndZone", TAG_END, centre, heading, width, length, "Career/Materials/endZone")
    side = -1.0 if bus else 1.0
    parts = [zone, gantry("GantryStart", start, heading, half, entry=True), gantry("GantryEnd", end, heading, half),
             platform("EndPlatform", centre, heading, length * 0.9, side, "#2e9d57", "#1f3a5a")]
    if not bus:
        # A bus ends as it drives in; a train must be brought to rest inside, so it is told in time.
        at, at_heading = route.pose(max(s - END_AHEAD, 1.0))
        parts.append(end_ahead_sign("EndAheadSign", offset(at, at_heading, -SIGN_SIDE), at_heading))
    return obj("EndZoneArea", children=parts)


def halted_sign(width, length):
    """Child 0 of a stop marker, shown while the train stands at the stop: a lit board on a post. It sits
    under the marker's scale, so it takes the inverse scale."""
    x = width / 2 + 0.3
    return obj("HaltedSign", pos=[0, 0, 0], scale=[1 / width, 10.0, 1 / length], active=False, children=[
        box("post", [-x, 2.5, length / 2 - 2], [0.25, 5, 0.25], "#3b4450"),
        box("board", [-x, 5.2, length / 2 - 2], [0.2, 1.4, 2.2], "#1b2631"),
        box("lamp", [-x + 0.1, 5.2, length / 2 - 2], [0.1, 0.9, 1.6], "#3ddc62"),
    ])


def blocker(name, pos, heading, half_width):
    """A red and white barrier across the track; running into it is a crash."""
    stripes = [box("stripe%d" % k, [-half_width + (k + 0.5) * half_width / 3, 1.9, 0], [half_width / 3, 0.45, 0.3],
                   "#d0453a" if k % 2 == 0 else "#f4f4f4") for k in range(6)]
    return obj(name, [comp("BoxCollider", isTrigger=True, center=[0, 2.5, 0], size=[half_width * 2, 5, 1.5]),
                      fail_reason(WHY_BLOCKER)],
               [box("postL", [-half_width - 0.2, 1.3, 0], [0.35, 2.6, 0.35], "#3b4450"),
                box("postR", [half_width + 0.2, 1.3, 0], [0.35, 2.6, 0.35], "#3b4450")] + stripes,
               pos=pos, rot=[0, heading, 0], tag=TAG_CRASH)


def stops(n, doc, route):
    level_name = "Level_%d" % n
    bus = n in BUS_LEVELS
    out = []
    for k, spec in enumerate(doc.get("stops") or []):
        s = straight_stretch(route, float(spec["at"]), STOP_STRETCH)
        centre, heading = route.pose(s + STOP_LENGTH / 2)
        width = 11.0 if bus else 8.0
        marker = zone_box("Marker", TAG_STOP, centre, heading, width, STOP_LENGTH, "Career/Materials/stopZone",
                          children=[halted_sign(width, STOP_LENGTH)])
        children = [marker]
        side = -1.0 if bus else 1.0
        children.append(platform("StopPlatform", centre, heading, STOP_LENGTH + 6, side, "#36506a", "#7d4f3a"))
        if k == 0:
            prefix = "%s/StationStops/stop%d" % (level_name, k)
            group, paths = boarding_group(prefix, "Waiting", centre, heading, 6 if not bus else 4,
                                          1.1 if not bus else 1.1, 3.0, bus=bus, spread=STOP_LENGTH * 0.6,
                                          doors=(4.0, -7.0) if not bus else (0.0,))
            children += [group, paths]
            ahead, _ = route.pose(s + STOP_LENGTH + BLOCKER_GAP)
            children.append(blocker("Blocker", ahead, heading, width / 2))
        out.append(obj("stop%d" % k, children=children))
    return obj("StationStops", children=out) if out else None


def freight_wagons(name, pos, heading):
    """Two freight wagons standing on the line; their front is the crash trigger."""
    parts = [modelled("wagon%d" % k, model, pos=[0, 0, -5.5 - k * 11])
             for k, model in enumerate(("freight_box", "freight_tank"))]
    return obj(name, [comp("BoxCollider", isTrigger=True, center=[0, 2.5, -11], size=[3.4, 5, 22.5]),
                      fail_reason(WHY_WAGONS)], parts,
               pos=pos, rot=[0, heading + 180, 0], tag=TAG_CRASH)


def buffer_stop(name, pos, heading, reach=2.0, why=WHY_BUFFER):
    """A buffer stop; its trigger reaches `reach` metres back along the track, so a train that its path
    brings to rest short of the buffer still runs into it."""
    return obj(name, [comp("BoxCollider", isTrigger=True, center=[0, 2.5, 1.0 - reach / 2],
                           size=[4.0, 5, reach + 2.0]), fail_reason(why)], [
        box("beam", [0, 1.6, 0], [3.2, 0.8, 0.6], "#d0453a"),
        box("stripe", [0, 1.6, -0.31], [1.0, 0.8, 0.02], "#f4f4f4"),
        box("postL", [-1.2, 0.8, 0.6], [0.4, 1.6, 1.6], "#3b4450"),
        box("postR", [1.2, 0.8, 0.6], [0.4, 1.6, 1.6], "#3b4450"),
        sphere("lamp", [0, 2.4, 0], 0.25, "#ff3b30"),
    ], pos=pos, rot=[0, heading, 0], tag=TAG_CRASH)


def dead_end_heading(doc, branch):
    """The way a train runs into the last cell of a branch, in degrees about y (0 = north, +z)."""
    cell = branch[-1]
    if len(branch) > 1:
        prev = branch[-2]
        dr, dc = cell[0] - prev[0], cell[1] - prev[1]
    else:
        joins = doc["cells"][cell][1]
        back = {"N": (-1, 0), "S": (1, 0), "E": (0, 1), "W": (0, -1)}[joins[0]]
        dr, dc = -back[0], -back[1]
    return math.degrees(math.atan2(dc, -dr)) % 360


def crashes(n, doc, route):
    out = []
    # Every branch off the right way ends in a buffer stop: running into it is a crash.
    for k, branch in enumerate((doc.get("track") or {}).get("branches") or []):
        r, c = branch[-1]
        out.append(buffer_stop("deadEnd%d" % k, [c * 40.0, 1.0, -r * 40.0], dead_end_heading(doc, branch),
                               reach=16.0, why=WHY_DEAD_END))
    for k, spec in enumerate(doc.get("crashes") or []):
        if "pos" in spec:
            x, z = spec["pos"]
            pos, heading = [float(x), 1.0, float(z)], float(spec.get("heading", 0.0))
        else:
            pos, heading = route.pose(straight_stretch(route, float(spec["at"]), 25.0, margin=30.0))
        kind = spec.get("kind", "buffer")
        make = freight_wagons if kind == "train" else buffer_stop
        out.append(make("crash%d" % k, pos, heading))
    return obj("Crashes", children=out) if out else None


def cargo(n, doc, route):
    spec = doc.get("cargo")
    if not spec:
        return []
    crates = []
    for k, z in enumerate((-2.6, 0.0, 2.6)):
        crates.append(obj("crate%d" % k, [comp("BoxCollider", center=[0, 0, 0], size=[1.3, 1.1, 1.6]),
                                          comp("CargoFallScript", gph=ref("GameController"))],
                          [box("wood", [0, 0, 0], [1.3, 1.1, 1.6], "#a0703c"),
                           box("bandA", [0, 0, -0.5], [1.34, 1.14, 0.1], "#5b3b22"),
                           box("bandB", [0, 0, 0.5], [1.34, 1.14, 0.1], "#5b3b22"),
                           obj("Feel", [comp("BoxCollider", isTrigger=True, center=[0, 0, 0], size=[1.4, 1.3, 1.7])])],
                          pos=[0, 0.8, z]))
    lashing = obj("Cargo", [comp("CargoLashing", wagonIndex=int(spec.get("wagon", 1)),
                                 sideAccelLimit=float(spec.get("sideAccel", 13.0)), roofHeight=4.2)],
                  [box("rack", [0, 0.1, 0], [2.6, 0.16, 8.2], "#3b3b3b"),
                   box("railL", [-1.25, 0.4, 0], [0.1, 0.5, 8.2], "#3b3b3b"),
                   box("railR", [1.25, 0.4, 0], [0.1, 0.5, 8.2], "#3b3b3b")] + crates)
    xs = [p[0] for p in route.points]
    zs = [p[2] for p in route.points]
    ground = obj("CargoGround", [comp("BoxCollider", center=[0, -0.5, 0], size=[max(xs) - min(xs) + 400, 1.0,
                                                                                max(zs) - min(zs) + 400])],
                 pos=[(max(xs) + min(xs)) / 2, 0.0, (max(zs) + min(zs)) / 2], tag=TAG_GROUND)
    return [lashing, ground]


def level_objects(n, doc, route):
    out = [end_zone(n, doc, route)]
    for part in (stops(n, doc, route), crashes(n, doc, route)):
        if part:
            out.append(part)
    return out + cargo(n, doc, route)


def pick_up_component(levels):
    """The pick-up door handler of the level controller, with its entries by stop index."""
    blockers, people, markers = [None] * 10, [None] * 10, [None] * 10
    for n, i in PICK_UP.items():
        if levels[n].get("stops"):
            base = "Level_%d/StationStops/stop0/" % n
            blockers[i] = ref(base + "Blocker")
            people[i] = ref(base + "Waiting")
            markers[i] = ref(base + "Marker")
    return comp("PickUp_SecondStage", endStopper=blockers, trainStop_Person=people, trainSec_Stops=markers,
                doorOpen=ref("GameplayCanvas/ButtonOtherDoor"))


# ----------------------------------------------------------------------------------------------
# Assets
# ----------------------------------------------------------------------------------------------

def make_assets(write_json, career_dir):
    import os
    anim = os.path.join(career_dir, "Anim")
    os.makedirs(anim, exist_ok=True)
    for look in range(PERSON_MODELS):
        model = "Models/person_%d#" % look
        write_json(os.path.join(anim, "person_%d.anim.json" % look), {
            "parameters": [{"name": "isWalking", "type": "bool", "default": False}],
            "defaultState": "Idle",
            "states": [{"name": "Idle", "from": model + "Idle", "length": 2.0, "loop": True},
                       {"name": "isWalking", "from": model + "isWalking", "length": 0.7, "loop": True}],
            "transitions": [{"from": "Idle", "to": "isWalking", "bool": "isWalking", "value": True},
                            {"from": "isWalking", "to": "Idle", "bool": "isWalking", "value": False}]})
    # The doors take 0.9 s each way; the first station's passengers are timed to reach them after that.
    for coach in COACH_MODELS:
        model = "Models/%s#" % coach
        write_json(os.path.join(career_dir, door_controller(coach)[len("Career/"):] + ".anim.json"), {
            "parameters": [{"name": "open_trainDoors", "type": "bool", "default": False}],
            "defaultState": "Closed",
            "states": [{"name": "Closed", "from": model + "Closed", "at": "Model", "length": 0.1},
                       {"name": "Opening", "from": model + "Opening", "at": "Model", "length": 0.9},
                       {"name": "Open", "from": model + "Open", "at": "Model", "length": 0.1},
                       {"name": "Closing", "from": model + "Closing", "at": "Model", "length": 0.9}],
            "transitions": [{"from": "Closed", "to": "Opening", "bool": "open_trainDoors", "value": True},
                            {"from": "Opening", "to": "Open", "exitTime": 1.0},
                            {"from": "Open", "to": "Closing", "bool": "open_trainDoors", "value": False},
                            {"from": "Closing", "to": "Closed", "exitTime": 1.0}]})
    mats = os.path.join(career_dir, "Materials")
    os.makedirs(mats, exist_ok=True)
    write_json(os.path.join(mats, "endZone.mat.json"), {"shader": "Transparent", "color": "#3ddc6270"})
    write_json(os.path.join(mats, "stopZone.mat.json"), {"shader": "Transparent", "color": "#ffd54a70"})
    effects = os.path.join(career_dir, "Effects")
    os.makedirs(effects, exist_ok=True)
    write_json(os.path.join(effects, "explosion.json"), obj("Explosion", [
        comp("ParticleSystem", playOnAwake=True, loop=False, duration=0.6, startLifetime=1.6, startSpeed=9.0,
             startSize=2.2, startColor="#ff9a2e", rateOverTime=0.0, burstCount=70, maxParticles=200,
             gravityModifier=-0.15, coneAngle=80.0, shapeRadius=1.2),
        comp("Light", type="Point", intensity=4.0, color="#ffb347", range=40.0),
        comp("AudioSource", clip=asset("Sounds/explosion"), playOnAwake=True, volume=1.0),
    ], [obj("Smoke", [comp("ParticleSystem", playOnAwake=True, loop=False, duration=1.5, startLifetime=4.0,
                           startSpeed=3.0, startSize=3.5, startColor="#4a4a4acc", rateOverTime=30.0,
                           maxParticles=200, gravityModifier=-0.05, coneAngle=35.0, shapeRadius=1.5)])]))
