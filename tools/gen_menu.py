#!/usr/bin/python3
"""Generates the career half of the main menu scene: the main screen with its counters and buttons, the
locomotive showroom (3D platforms and its screen), the level selection, the store, the settings and about
dialogs, the loading screen, the wallet and the menu controller; and the menu's pictures.

Run from anywhere:  python3 tools/gen_menu.py      (standard library only; gen_scenes.py calls it too)
It takes the builder's entry of the main menu from gen_scenes.py and writes assets/scenes/MainMenu.json and
assets/resources/MenuUI/*.png. The output is committed; the game and the tests only read it.

Placement: UI positions are reference pixels of a 1920 x 1080 screen, each element pinned to the corner
or edge of its parent it belongs to, so the screens keep their shape on other sizes.
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_scenes as g  # noqa: E402
from gen_scenes import obj, comp, ref, asset, binding, image, text, rt_box, rt_stretch  # noqa: E402

MENU_UI = os.path.join(g.RES, "MenuUI")
MENU = "Menus"              # the root object with the menu controller
WALLET = "Wallet"
CANVAS = "MainMenuCanvas"

# Economy. The first-start 500 coins buy nothing; three train levels (1, 3, 4: 300 + 400 + 450) buy
# locomotive 1; the 10,000 mileage bonus buys the top locomotive (and with it every one before it).
LEVEL_REWARDS = [300, 300, 400, 450, 450, 500, 550, 600, 600, 650, 700, 700, 800, 800, 1000]
PRICES = [0, 1500, 4000, 9000]
VIDEO_REWARD = 250          # the wallet's own pay for any watched video; the store's offer adds 1000
TRAIN_LEVELS = {1, 3, 4, 6, 7, 8, 10, 11, 13, 15}
GUN_LEVELS = {1, 4, 8}

# The four locomotives of the career, as the gameplay scene spawns them: (template, visual child, name).
# Until the career's templates are there, the builder's locomotive stands in on every platform.
LOCOMOTIVE_NAMES = ["Puffer", "Regional", "Express", "Bullet"]


def locomotives():
    career = [("Career/Trains/train%d" % i, "Model") for i in range(4)]
    if all(os.path.exists(os.path.join(g.RES, t + ".json")) for t, _ in career):
        return [(t, c, n) for (t, c), n in zip(career, LOCOMOTIVE_NAMES)]
    return [("Vehicles/trainLocomotor", "body", n) for n in LOCOMOTIVE_NAMES]


LOCOMOTIVES = locomotives()
# A line on the shed's card about each locomotive: its kind, what it pulls in the career and the top of
# its speed display (the gameplay controller's caps).
LOCOMOTIVE_DETAILS = ["Tank engine \u00b7 2 coaches \u00b7 top speed 100",
                      "Diesel \u00b7 2 coaches \u00b7 top speed 150",
                      "Electric \u00b7 3 coaches \u00b7 top speed 200",
                      "High-speed \u00b7 3 coaches \u00b7 top speed 250"]

LINKS = {
    "fb_Link": "https://switchyard.example.org/facebook",
    "twitterLink": "https://switchyard.example.org/twitter",
    "gPlus_Link": "https://switchyard.example.org/community",
    "youTube_Link": "https://switchyard.example.org/videos",
}

ABOUT = ("Switchyard\n\nDrive fifteen career runs with passengers, points, signals and the odd bandit, "
         "earn coins to open up faster locomotives, or lay out your own railway in the Track Builder and "
         "watch it run.\n\nMade with care by the Switchyard team.")

C = {
    "ink": "#0e1620", "panel": "#17222e", "panel2": "#1f2d3b", "line": "#2f4356", "text": "#eef2f6",
    "muted": "#9fb0c0", "gold": "#f4c542", "goldDark": "#8a6a12", "go": "#2e9d57", "blue": "#3a6f9e",
    "danger": "#b7413e", "backdrop": "#05090dc8", "glass": "#0e1620d0",
}

SHOWROOM_SPACING = 34.0
CAMERA_HEIGHT = 6.5
CAMERA_BACK = -21.0
CAMERA_SIDE = -8.5          # the camera stands left of each locomotive: the info card fills the left


# ----------------------------------------------------------------------------------------------
# Pictures
# ----------------------------------------------------------------------------------------------

def make_pictures():
    os.makedirs(MENU_UI, exist_ok=True)
    d = g.draw
    p = lambda n: os.path.join(MENU_UI, n + ".png")  # noqa: E731
    d(p("coin"), 96, [(g.circle(0.5, 0.5, 0.46), "#8a6a12"), (g.circle(0.5, 0.5, 0.40), "#f4c542"),
                      (g.ring(0.5, 0.5, 0.28, 0.32), "#c99a1e"),
                      (g.rect(0.44, 0.30, 0.56, 0.70), "#c99a1e")])
    # Mileage: a rail track seen from above.
    d(p("mileage"), 96, [(g.circle(0.5, 0.5, 0.46), "#3a6f9e"),
                         (g.rect(0.30, 0.18, 0.38, 0.82), "#e8edf2"), (g.rect(0.62, 0.18, 0.70, 0.82), "#e8edf2"),
                         (g.rect(0.24, 0.28, 0.76, 0.34), "#c9a46a"), (g.rect(0.24, 0.47, 0.76, 0.53), "#c9a46a"),
                         (g.rect(0.24, 0.66, 0.76, 0.72), "#c9a46a")])
    body = g.rect(0.22, 0.46, 0.78, 0.88)
    d(p("lock"), 128, [(g.ring(0.5, 0.42, 0.17, 0.27), "#e8edf2"), (g.rect(0.22, 0.42, 0.78, 0.5), "#00000000"),
                       (body, "#e8edf2"), (g.circle(0.5, 0.62, 0.07), "#17222e"),
                       (g.rect(0.47, 0.62, 0.53, 0.78), "#17222e")])
    # Owned: a green disc with a white tick.
    d(p("tick"), 96, [(g.circle(0.5, 0.5, 0.46), "#2e9d57"),
                      (g.polygon([(0.24, 0.50), (0.32, 0.42), (0.44, 0.54), (0.69, 0.29), (0.77, 0.37),
                                  (0.44, 0.70)]), "#ffffff")])
    d(p("arrowRight"), 128, [(g.circle(0.5, 0.5, 0.46), "#f4c542"),
                             (g.polygon([(0.40, 0.24), (0.70, 0.5), (0.40, 0.76)]), "#17222e")])
    d(p("arrowLeft"), 128, [(g.circle(0.5, 0.5, 0.46), "#f4c542"),
                            (g.polygon([(0.60, 0.24), (0.30, 0.5), (0.60, 0.76)]), "#17222e")])
    # Quality buttons: a thick gold frame round the chosen one, a thin grey one round the others.
    d(p("qualitySelected"), 128, [(g.rect(0, 0, 1, 1), "#f4c542"), (g.rect(0.1, 0.1, 0.9, 0.9), "#2e9d57")])
    d(p("qualityUnselected"), 128, [(g.rect(0, 0, 1, 1), "#5a6b7c"), (g.rect(0.05, 0.05, 0.95, 0.95), "#1f2d3b")])
    d(p("video"), 96, [(g.rect(0.08, 0.22, 0.92, 0.78), "#e8edf2"), (g.rect(0.13, 0.27, 0.87, 0.73), "#b7413e"),
                       (g.polygon([(0.42, 0.36), (0.64, 0.5), (0.42, 0.64)]), "#ffffff")])
    d(p("gear"), 96, [(g.circle(0.5, 0.5, 0.40), "#e8edf2"), (g.circle(0.5, 0.5, 0.17), "#1f2d3b")]
      + [(g.polygon([(0.5 + 0.47 * math.cos(a + da), 0.5 + 0.47 * math.sin(a + da)) for da in (-0.2, 0.2)]
                    + [(0.5 + 0.3 * math.cos(a + 0.35), 0.5 + 0.3 * math.sin(a + 0.35)),
                       (0.5 + 0.3 * math.cos(a - 0.35), 0.5 + 0.3 * math.sin(a - 0.35))]), "#e8edf2")
         for a in [i * math.pi / 4 for i in range(8)]])
    # The main screen's backdrop: deep blue fading out toward the showroom on the right.
    w, h = 256, 64

    def backdrop(x, y):
        t = x / (w - 1)
        a = 245 if t < 0.72 else int(245 * max(0.0, 1 - (t - 0.72) / 0.28) ** 1.5)
        return (14, 22, 32, a)
    g.write_png(p("backdropLeft"), w, h, backdrop)

    def vignette(x, y):
        v = y / 63
        return (8, 12, 18, int(40 + 150 * v * v))
    g.write_png(p("shadeBottom"), 16, 64, vignette)


# ----------------------------------------------------------------------------------------------
# UI pieces
# ----------------------------------------------------------------------------------------------

def call(op, arg=None):
    return binding(MENU, op, arg)


def btn(name, caption, rect_comp, onclick, color=None, size=34, interactable=True, extra=None, children=None,
        active=None, caption_rect=None, style="Bold"):
    comps = [rect_comp, image(color or C["blue"]), comp("Button", interactable=interactable, onClick=onclick)]
    comps += extra or []
    kids = []
    if caption is not None:
        kids.append(obj("Label", [caption_rect or rt_stretch(10, 4, 10, 4),
                                  text(caption, size, C["text"], style=style)]))
    kids += children or []
    return obj(name, comps, kids, active=active)


def icon(name, picture, rect_comp):
    return obj(name, [rect_comp, image("#ffffff", "MenuUI/" + picture, raycast=False, preserveAspect=True)])


def lbl(name, t, rect_comp, size=30, color=None, align="MiddleCenter", style="Normal"):
    return obj(name, [rect_comp, text(t, size, color or C["text"], align, style)])


def counter(name, picture, text_name, value, rect_comp, extra=None):
    """A rounded pill: icon and a number (the number object is the one the menu writes)."""
    return obj(name, [rect_comp, image(C["glass"])], [
        icon("Icon", picture, rt_box(10, 0, 64, 64, anchor=(0, 0.5), pivot=(0, 0.5))),
        obj(text_name, [rt_stretch(84, 0, 16, 0), text(value, 40, C["gold"], "MiddleLeft", "Bold")]
            + (extra or [])),
    ])


def coin_counter(name, text_name, rect_comp):
    return counter(name, "coin", text_name, "0", rect_comp, extra=[comp("CoinCounterText", seconds=0.8)])


def modal(name, title, w, h, body, close_op, close_arg=None):
    """A dialog over a dimmed screen, centred."""
    return obj(name, [rt_stretch(), image(C["backdrop"])], [
        obj("Panel", [rt_box(0, 0, w, h, anchor=(0.5, 0.5)), image(C["panel"])], [
            obj("Header", [g.rt_top(96), image(C["panel2"])], [
                lbl("Title", title, rt_stretch(30, 0, 30, 0), 46, style="Bold"),
            ]),
            *body,
            btn("ButtonClose", "Close", rt_box(0, -36, 260, 84, anchor=(0.5, 1), pivot=(0.5, 1)),
                [call(close_op, close_arg)]),
        ]),
    ], active=False)


def back_button():
    return btn("ButtonBack", "\u25c0  Back", rt_box(40, 36, 240, 84), [call("backButton")], color=C["panel2"])


# ----------------------------------------------------------------------------------------------
# Screens
# ----------------------------------------------------------------------------------------------

def top_bar(coins_name, with_mileage):
    kids = [coin_counter("CoinCounter", coins_name, rt_box(-40, 36, 330, 84, anchor=(1, 0)))]
    if with_mileage:
        kids.append(counter("MileageCounter", "mileage", "TextTotalMileage", "0",
                            rt_box(-390, 36, 330, 84, anchor=(1, 0))))
    return kids


def main_screen(builder_button):
    col_x, col_w = 120, 620

    def big(name, caption, y, op, color):
        return btn(name, caption, rt_box(col_x, y, col_w, 112, anchor=(0, 0.5), pivot=(0, 0)), [call(op)],
                   color=color, size=46)

    builder_button = dict(builder_button)
    builder_button["components"] = [c if c["type"] != "RectTransform"
                                     else rt_box(col_x, 136, col_w, 112, anchor=(0, 0.5), pivot=(0, 0))
                                     for c in builder_button["components"]]
    for c in builder_button["components"]:
        if c["type"] == "Image":
            c["fields"]["color"] = C["panel2"]
    for ch in builder_button.get("children", []):
        for c in ch.get("components", []):
            if c["type"] == "Text":
                c["fields"].update(fontSize=46, fontStyle="Bold", text="Track Builder")

    def small(name, caption, i, op, arg=None, color=None):
        return btn(name, caption, rt_box(col_x + i * 212, -140, 196, 76, anchor=(0, 1), pivot=(0, 1)),
                   [call(op, arg)], color=color or C["panel2"], size=26, style="Normal")

    def social(name, caption, i, op):
        return btn(name, caption, rt_box(-40 - (3 - i) * 150, -140, 136, 76, anchor=(1, 1), pivot=(1, 1)),
                   [call(op)], color=C["panel2"], size=24, style="Normal")

    return obj("PanelMainScreen", [rt_stretch()], [
        obj("Backdrop", [comp("RectTransform", anchorMin=[0, 0], anchorMax=[0, 1], pivot=[0, 0.5],
                              sizeDelta=[1300, 0], anchoredPosition=[0, 0]),
                         image("#ffffff", "MenuUI/backdropLeft", raycast=False)]),
        obj("ShadeBottom", [comp("RectTransform", anchorMin=[0, 1], anchorMax=[1, 1], pivot=[0.5, 1],
                                 sizeDelta=[0, 260], anchoredPosition=[0, 0]),
                            image("#ffffff", "MenuUI/shadeBottom", raycast=False)]),
        lbl("TextTitle", "SWITCHYARD", rt_box(col_x, 70, 1000, 150), 124, C["gold"], "MiddleLeft", "Bold"),
        lbl("TextSubtitle", "Drive the line. Build the yard.", rt_box(col_x + 6, 210, 1000, 60), 38, C["muted"],
            "MiddleLeft"),
        big("ButtonPlay", "\u25b6  Play", -236, "playButton", C["go"]),
        big("ButtonLevels", "Levels", -112, "LoadLevelselection", C["blue"]),
        big("ButtonStore", "Store", 12, "LoadStore", C["goldDark"]),
        builder_button,
        small("ButtonSettings", "Settings", 0, "settingsDialoug", True),
        small("ButtonAbout", "About", 1, "aboutUsDialoug", True),
        small("ButtonRate", "Rate us", 2, "rateUSButton"),
        small("ButtonQuit", "Quit", 3, "exitButton", color="#5a2a2a"),
        obj("NoAboutMoreGames", [rt_box(col_x, -236, 620, 60, anchor=(0, 1), pivot=(0, 1))], [
            btn("ButtonMoreGamesPromo", "More games from us", rt_stretch(), [call("moreAppsButton")],
                color=C["panel2"], size=26, style="Normal")], active=False),
        social("ButtonFacebook", "Facebook", 0, "visitFacebook"),
        social("ButtonTwitter", "Twitter", 1, "visitTwitter"),
        social("ButtonCommunity", "Forum", 2, "visitGooglePlus"),
        social("ButtonYoutube", "Videos", 3, "visitYoutube"),
        btn("ButtonMoreGames", "More games", rt_box(-40, -236, 286, 66, anchor=(1, 1), pivot=(1, 1)),
            [call("moreAppsButton")], color=C["panel2"], size=24, style="Normal"),
        btn("ButtonPrivacy", "Privacy", rt_box(-340, -236, 136, 66, anchor=(1, 1), pivot=(1, 1)),
            [call("privacyPolicy")], color=C["panel2"], size=24, style="Normal"),
        *top_bar("TextTotalCoins", True),
    ])


def showroom_screen():
    card = obj("InfoCard", [rt_box(60, 0, 620, 600, anchor=(0, 0.5), pivot=(0, 0.5)), image(C["glass"])], [
        lbl("TextHeading", "Locomotive shed", rt_box(0, 30, 620, 70, anchor=(0.5, 0), pivot=(0.5, 0)), 48,
            C["gold"], style="Bold"),
        lbl("TextLocomotiveName", LOCOMOTIVES[0][2], rt_box(0, 96, 560, 64, anchor=(0.5, 0), pivot=(0.5, 0)), 44,
            C["text"], style="Bold"),
        lbl("TextHint", "\u25c0 \u25b6 look round, then pick one to drive",
            rt_box(0, 160, 560, 70, anchor=(0.5, 0), pivot=(0.5, 0)), 26, C["muted"]),
        lbl("TextDetails", LOCOMOTIVE_DETAILS[0], rt_box(0, 236, 560, 48, anchor=(0.5, 0), pivot=(0.5, 0)), 28,
            C["text"]),
        # A locked locomotive shows its price here, one the player owns that it is theirs to drive.
        obj("PricePanel", [rt_box(0, 300, 520, 110, anchor=(0.5, 0), pivot=(0.5, 0)), image(C["panel2"])], [
            icon("Coin", "coin", rt_box(24, 0, 72, 72, anchor=(0, 0.5), pivot=(0, 0.5))),
            lbl("TextPriceLabel", "Price", rt_box(112, 0, 140, 80, anchor=(0, 0.5), pivot=(0, 0.5)), 32,
                C["muted"], "MiddleLeft"),
            lbl("TextCoinsRequired", "0", rt_box(-30, 0, 260, 80, anchor=(1, 0.5), pivot=(1, 0.5)), 52,
                C["gold"], "MiddleRight", "Bold"),
        ], active=False),
        obj("OwnedPanel", [rt_box(0, 300, 520, 110, anchor=(0.5, 0), pivot=(0.5, 0)), image(C["panel2"])], [
            icon("Tick", "tick", rt_box(24, 0, 72, 72, anchor=(0, 0.5), pivot=(0, 0.5))),
            lbl("TextOwned", "In your shed", rt_box(112, -16, 380, 50, anchor=(0, 0.5), pivot=(0, 0.5)), 34,
                C["text"], "MiddleLeft", "Bold"),
            lbl("TextOwnedHint", "yours to drive in every train level",
                rt_box(112, 22, 380, 36, anchor=(0, 0.5), pivot=(0, 0.5)), 24, C["muted"], "MiddleLeft"),
        ]),
        btn("ButtonSelect", "Drive this one  \u25b6", rt_box(0, -140, 520, 110, anchor=(0.5, 1), pivot=(0.5, 0)),
            [call("LoadLevelselection")], color=C["go"], size=42),
        btn("ButtonUnlock", "Unlock", rt_box(0, -140, 520, 110, anchor=(0.5, 1), pivot=(0.5, 0)),
            [binding("ShowroomController", "unlockTrain")], color=C["goldDark"], size=42, active=False),
    ])
    return obj("ShowroomUI", [
        rt_stretch(), comp("EnableTrainSelectionStuff", Trainstuff=ref("ShowroomController")),
        comp("ShowroomNameplate", showroom=ref("ShowroomController"), names=[n for _, _, n in LOCOMOTIVES],
             nameText=ref(CANVAS + "/ShowroomUI/InfoCard/TextLocomotiveName"), details=LOCOMOTIVE_DETAILS,
             detailText=ref(CANVAS + "/ShowroomUI/InfoCard/TextDetails"),
             pricePanel=ref(CANVAS + "/ShowroomUI/InfoCard/PricePanel"),
             ownedPanel=ref(CANVAS + "/ShowroomUI/InfoCard/OwnedPanel"))], [
        back_button(),
        card,
        obj("LockImage", [rt_box(200, -250, 160, 160, anchor=(0.5, 0.5)),
                          image("#ffffffd8", "MenuUI/lock", raycast=False, preserveAspect=True)], [
            lbl("TextLocked", "Locked", rt_box(0, -6, 300, 60, anchor=(0.5, 0), pivot=(0.5, 1)), 40,
                C["text"], style="Bold")], active=False),
        btn("ButtonLeft", None, rt_box(760, 0, 150, 150, anchor=(0, 0.5), pivot=(0, 0.5)),
            [binding("ShowroomController", "Left_pressed")], color="#ffffff",
            extra=[], active=False),
        btn("ButtonRight", None, rt_box(-60, 0, 150, 150, anchor=(1, 0.5), pivot=(1, 0.5)),
            [binding("ShowroomController", "Right_pressed")], color="#ffffff"),
        *top_bar("TextTotalCoinsTss", False),
    ], active=False)


def fix_arrow_sprites(ui):
    for ch in ui["children"]:
        if ch["name"] in ("ButtonLeft", "ButtonRight"):
            for c in ch["components"]:
                if c["type"] == "Image":
                    c["fields"]["sprite"] = asset("MenuUI/arrow" + ch["name"][6:])
                    c["fields"]["preserveAspect"] = True


def showroom_controller():
    return obj("ShowroomController", [
        comp("TrainSelectionScript",
             camerapositions=[ref("Showroom/CameraPosition%d" % i) for i in range(4)],
             mainCamera=ref("Main Camera"),
             leftbutton=ref(CANVAS + "/ShowroomUI/ButtonLeft"),
             rightbutton=ref(CANVAS + "/ShowroomUI/ButtonRight"),
             totalCoins_Text=ref(CANVAS + "/ShowroomUI/CoinCounter/TextTotalCoinsTss"),
             coinsRequired=ref(CANVAS + "/ShowroomUI/InfoCard/PricePanel/TextCoinsRequired")),
    ], active=False)


def level_button(i):
    n = i + 1
    col, row = i % 5, i // 5
    kind = "Train" if n in TRAIN_LEVELS else "Bus"
    if n in GUN_LEVELS:
        kind += " + gun"
    return btn("ButtonLevel%d" % n, None, rt_box(-2 * 300 + col * 300, -330 + row * 232, 264, 212,
                                                 anchor=(0.5, 0.5), pivot=(0.5, 0)),
               [call("PlayLevel", n)], color=C["panel2"], interactable=False, children=[
                   lbl("TextNumber", str(n), rt_box(0, 10, 264, 100, anchor=(0.5, 0), pivot=(0.5, 0)), 78,
                       C["gold"], style="Bold"),
                   lbl("TextKind", kind, rt_box(0, 108, 264, 44, anchor=(0.5, 0), pivot=(0.5, 0)), 28, C["muted"]),
                   # A locked run shows a padlock band, so it reads as locked without its colour.
                   obj("Lock", [comp("RectTransform", anchorMin=[0, 1], anchorMax=[1, 1], pivot=[0.5, 1],
                                     sizeDelta=[0, 56], anchoredPosition=[0, 0]), image("#05090dd0", raycast=False)], [
                       icon("Padlock", "lock", rt_box(-50, 0, 44, 44, anchor=(0.5, 0.5))),
                       lbl("TextLocked", "Locked", rt_box(24, 0, 140, 44, anchor=(0.5, 0.5)), 26, C["text"]),
                   ]),
               ])


def level_selection_screen():
    return obj("LevelSelection", [rt_stretch(), image(C["ink"])], [
        lbl("TextTitle", "Choose a run", rt_box(0, 40, 900, 110, anchor=(0.5, 0), pivot=(0.5, 0)), 72,
            C["gold"], style="Bold"),
        back_button(),
        obj("Levels", [rt_stretch()], [level_button(i) for i in range(15)]),
        btn("ButtonWatchVideo", "Watch a video: open the next run",
            rt_box(40, -40, 560, 100, anchor=(0, 1), pivot=(0, 1)), [call("watchVideo")], color="#7a2f2d",
            size=28, caption_rect=rt_stretch(104, 4, 16, 4),
            children=[icon("Icon", "video", rt_box(24, 0, 80, 80, anchor=(0, 0.5), pivot=(0, 0.5)))]),
        *top_bar("TextTotalCoinsLevels", False),
    ], active=False)


def store_screen():
    return obj("StoreScreen", [rt_stretch(), image(C["ink"])], [
        lbl("TextTitle", "Coin store", rt_box(0, 40, 900, 110, anchor=(0.5, 0), pivot=(0.5, 0)), 72,
            C["gold"], style="Bold"),
        back_button(),
        coin_counter("CoinCounter", "TextTotalCoinsStore", rt_box(-40, 36, 330, 84, anchor=(1, 0))),
        obj("OfferVideo", [rt_box(0, -20, 760, 520, anchor=(0.5, 0.5)), image(C["panel"])], [
            icon("Icon", "video", rt_box(0, 40, 160, 160, anchor=(0.5, 0), pivot=(0.5, 0))),
            lbl("TextOffer", "Watch a short video", rt_box(0, 210, 700, 60, anchor=(0.5, 0), pivot=(0.5, 0)), 44,
                style="Bold"),
            lbl("TextReward", "+%d coins" % (1000 + VIDEO_REWARD), rt_box(0, 270, 700, 60, anchor=(0.5, 0),
                                                                         pivot=(0.5, 0)), 44, C["gold"], style="Bold"),
            btn("ButtonWatchVideoStore", "Watch", rt_box(0, -40, 420, 100, anchor=(0.5, 1), pivot=(0.5, 1)),
                [binding(CANVAS + "/StoreScreen/OfferVideo/ButtonWatchVideoStore", "watchVideo")], color=C["go"],
                size=42, extra=[comp("StoreButton_Handler")]),
        ]),
        lbl("TextStoreHint", "Coins open up faster locomotives in the shed. Every finished train run pays too.",
            rt_box(0, -170, 1400, 60, anchor=(0.5, 1), pivot=(0.5, 1)), 30, C["muted"]),
    ], active=False)


def quality_button(name, caption, i):
    return btn(name, None, rt_box(-300 + i * 300, 0, 260, 120, anchor=(0.5, 0.5)),
               [call("changeQuality_Settings", i + 1)], color="#ffffff",
               extra=[], children=[lbl("Label", caption, rt_stretch(10, 4, 10, 4), 34, style="Bold")])


def slider(name, caption, y, value):
    s = obj(name, [rt_box(120, y, 740, 64, anchor=(0.5, 0), pivot=(0.5, 0)), image("#0e1620"),
                   comp("Slider", minValue=0.0, maxValue=1.0, value=value,
                        handleRect=ref("@"), fillRect=ref("@"))], [
        obj("Fill", [comp("RectTransform", anchorMin=[0, 0], anchorMax=[value, 1], pivot=[0, 0.5],
                          sizeDelta=[0, -20], anchoredPosition=[0, 0]), image(C["gold"], raycast=False)]),
        obj("HandleArea", [rt_stretch(18, 0, 18, 0)], [
            obj("Handle", [comp("RectTransform", anchorMin=[value, 0], anchorMax=[value, 1], pivot=[0.5, 0.5],
                                sizeDelta=[36, 8], anchoredPosition=[0, 0]), image("#f1f4f7")]),
        ]),
    ])
    return [lbl("Text" + name, caption, rt_box(-360, y, 300, 64, anchor=(0.5, 0), pivot=(0.5, 0)), 34,
                align="MiddleLeft"), s]


def interface_slider(name, caption, y, setting):
    """The interface's own size (75 to 150 %) or the margin kept clear at the sides for a notch, in
    percent; apart from the world's zoom. The engine keeps them in the store."""
    rows = slider(name, caption, y, 0.5)
    for c in rows[1]["components"]:
        if c["type"] == "Slider":
            c["fields"].update(minValue=0.0, maxValue=200.0, value=100.0, wholeNumbers=True)
    rows[1]["components"].append(comp("InterfaceSettingSlider", setting=setting))
    return rows


def settings_dialog():
    body = (slider("SliderVolume", "Sound", 150, 1.0) + slider("SliderMusic", "Music", 250, 0.7) + [
        lbl("TextGraphics", "Graphics", rt_box(0, 360, 600, 60, anchor=(0.5, 0), pivot=(0.5, 0)), 34,
            C["muted"]),
        obj("Quality", [rt_box(0, 430, 1000, 140, anchor=(0.5, 0), pivot=(0.5, 0))], [
            quality_button("ButtonLow", "Low", 0), quality_button("ButtonMedium", "Medium", 1),
            quality_button("ButtonHigh", "High", 2)]),
        lbl("TextGraphicsHint", "Low: fewer lights, nearer fog. High: smooth edges.",
            rt_box(0, 580, 900, 50, anchor=(0.5, 0), pivot=(0.5, 0)), 26, C["muted"]),
    ] + interface_slider("SliderInterfaceScale", "Interface size", 650, "Scale")
      + interface_slider("SliderSafeArea", "Edge margin", 750, "SafeArea"))
    d = modal("SettingsDialog", "Settings", 1100, 960, body, "settingsDialoug", False)
    base = CANVAS + "/SettingsDialog/Panel/"
    for o in d["children"][0]["children"]:
        if o["name"].startswith("Slider"):
            for c in o["components"]:
                if c["type"] == "Slider":
                    c["fields"]["handleRect"] = ref(base + o["name"] + "/HandleArea/Handle")
                    c["fields"]["fillRect"] = ref(base + o["name"] + "/Fill")
    return d


def about_dialog():
    return modal("AboutDialog", "About", 1100, 700, [
        lbl("TextAbout", "", rt_stretch(60, 130, 60, 150), 32, align="UpperLeft"),
    ], "aboutUsDialoug", False)


def loading_screen():
    # It lets the pointer through: it only covers the menu while the scene settles.
    return obj("LoadingScreen", [rt_stretch(), image(C["ink"], raycast=False)], [
        lbl("TextTitle", "SWITCHYARD", rt_box(0, -60, 1200, 150, anchor=(0.5, 0.5)), 120, C["gold"], style="Bold"),
        lbl("TextLoading", "Loading\u2026", rt_box(0, 80, 600, 70, anchor=(0.5, 0.5)), 44, C["muted"]),
    ], active=False)


def focus_frame():
    return obj("FocusFrame", [comp("RectTransform", anchorMin=[0, 0], anchorMax=[0, 0], pivot=[0.5, 0.5],
                                   sizeDelta=[100, 100], anchoredPosition=[0, 0])], [
        obj(n, [comp("RectTransform", anchorMin=a0, anchorMax=a1, pivot=[0.5, 0.5], sizeDelta=sd,
                     anchoredPosition=[0, 0]), image(C["gold"], raycast=False)])
        for n, a0, a1, sd in [("Top", [0, 0], [1, 0], [0, 8]), ("Bottom", [0, 1], [1, 1], [0, 8]),
                              ("Left", [0, 0], [0, 1], [8, 0]), ("Right", [1, 0], [1, 1], [8, 0])]
    ], active=False)


# ----------------------------------------------------------------------------------------------
# 3D showroom
# ----------------------------------------------------------------------------------------------

def showroom_world():
    kids = [
        # Wide enough that a 21:9 screen, which sees about 60 units either side of the camera at the wall,
        # never looks past the shed's ends.
        obj("Floor", [comp("MeshRenderer", mesh="plane", color="#3b4650")], pos=[51, 0, 10], scale=[40, 1, 8]),
        obj("Backwall", [comp("MeshRenderer", mesh="box", color="#26313c")], pos=[51, 20, 31], scale=[400, 40, 1]),
        g.modelled("Shed", "shed", pos=[51, 0, 29.5]),
    ]
    for i, (templ, child, name) in enumerate(LOCOMOTIVES):
        x = i * SHOWROOM_SPACING
        kids.append(obj("Platform%d" % i, [comp("MeshRenderer", mesh="cylinder", color="#5b6670")],
                        pos=[x, 0.15, 6], scale=[13, 0.3, 13]))
        kids.append(obj("PlatformRim%d" % i, [comp("MeshRenderer", mesh="cylinder", color="#f4c542")],
                        pos=[x, 0.08, 6], scale=[13.6, 0.16, 13.6]))
        kids.append(obj("Turntable%d" % i, [comp("ShowroomTurntable", degreesPerSecond=10.0)], [
            g.modelled("Track", "turntable_track"),
            obj("Locomotive%d" % i, [comp("ShowroomModel", locomotiveTemplate=templ, modelChild=child)]),
        # Turned so that a locomotive shows its side in three-quarter view when the shed opens a few
        # seconds after the menu, and turns on from there.
        ], pos=[x, 0.3, 6], rot=[0, 50, 0]))
        kids.append(obj("Lamp%d" % i, [comp("Light", type="Point", intensity=1.4, color="#ffe2b0", range=16)],
                        pos=[x, 9, 1]))
        kids.append(obj("CameraPosition%d" % i, pos=[x + CAMERA_SIDE, CAMERA_HEIGHT, CAMERA_BACK]))
    kids.append(obj("Sun", [comp("Light", type="Directional", intensity=1.0, color="#fff1dc")], rot=[48, -25, 0]))
    return obj("Showroom", children=kids)


# ----------------------------------------------------------------------------------------------
# The scene
# ----------------------------------------------------------------------------------------------

def menu_controller():
    P = CANVAS + "/"
    return obj(MENU, [
        comp("Menus_Script_Handler",
             loadingScreenObject=ref(P + "LoadingScreen"),
             main_menu_screen=ref(P + "PanelMainScreen"),
             level_selection=ref(P + "LevelSelection"),
             noAbout_US_MoreApps=ref(P + "PanelMainScreen/NoAboutMoreGames"),
             aboutUs_Dialoug=ref(P + "AboutDialog"),
             aboutUs_text=ABOUT,
             aboutUs_Text_UI=ref(P + "AboutDialog/Panel/TextAbout"),
             settings_Dialoug=ref(P + "SettingsDialog"),
             lowButton=ref(P + "SettingsDialog/Panel/Quality/ButtonLow"),
             mediumButton=ref(P + "SettingsDialog/Panel/Quality/ButtonMedium"),
             highButton=ref(P + "SettingsDialog/Panel/Quality/ButtonHigh"),
             level=[ref(P + "LevelSelection/Levels/ButtonLevel%d" % (i + 1)) for i in range(15)],
             enableHints_loadingScreen=True,
             usingAboutUs_Dialoug=True,
             TrainSelectionstuff=[ref(P + "ShowroomUI"), ref("ShowroomController")],
             StoreStuff=ref(P + "StoreScreen"),
             lockImage=ref(P + "ShowroomUI/LockImage"),
             selectButton=ref(P + "ShowroomUI/InfoCard/ButtonSelect"),
             unlockTrain_Button=ref(P + "ShowroomUI/InfoCard/ButtonUnlock"),
             totalCoins_Text=ref(P + "PanelMainScreen/CoinCounter/TextTotalCoins"),
             totalMilage_Text=ref(P + "PanelMainScreen/MileageCounter/TextTotalMileage"),
             totalCoins_Text_Store=ref(P + "StoreScreen/CoinCounter/TextTotalCoinsStore"),
             totalCoins_Text_Tss=ref(P + "LevelSelection/CoinCounter/TextTotalCoinsLevels"),
             watchVid=ref(P + "LevelSelection/ButtonWatchVideo"),
             graphicsSettings_Buttons_Selected=[asset("MenuUI/qualitySelected")] * 3,
             graphicsSettings_Buttons_UnSelected=[asset("MenuUI/qualityUnselected")] * 3,
             **LINKS),
        comp("MenuKeyboardNavigation",
             screens=[ref(P + n) for n in ("SettingsDialog", "AboutDialog", "StoreScreen", "LevelSelection",
                                           "ShowroomUI", "PanelBuilderMenu", "PanelMainScreen")],
             focusFrame=ref(P + "FocusFrame")),
    ])


def wallet():
    return obj(WALLET, [comp("MyStoreHandler", totalRewardsPerLevel=LEVEL_REWARDS, costOfProduct=PRICES,
                             inMyStoreRewardedAds=True, videoReward=VIDEO_REWARD)])


def career_main_menu(builder_doc):
    """The main menu scene: the builder's entry (from gen_scenes) inside the career menu."""
    by_name = {o["name"]: o for o in builder_doc["objects"]}
    builder_canvas = by_name[CANVAS]
    parts = {o["name"]: o for o in builder_canvas["children"]}
    builder_button = next(c for c in parts["PanelMainScreen"]["children"] if c["name"] == "ButtonOpenTrackBuilder")

    sound = by_name["SoundManager"]
    for c in sound["components"]:
        if c["type"] == "SoundManager_Script":
            c.setdefault("fields", {})
            c["fields"]["volumeSilder"] = ref(CANVAS + "/SettingsDialog/Panel/SliderVolume")
            c["fields"]["musicSilder"] = ref(CANVAS + "/SettingsDialog/Panel/SliderMusic")

    ui = showroom_screen()
    fix_arrow_sprites(ui)
    menu_canvas = g.canvas(CANVAS, [
        main_screen(builder_button),
        parts["TrackEditorPreview"],
        parts["PanelBuilderMenu"],
        ui,
        level_selection_screen(),
        store_screen(),
        settings_dialog(),
        about_dialog(),
        loading_screen(),
        focus_frame(),
    ])
    x0 = CAMERA_SIDE
    camera = obj("Main Camera", [comp("Camera", clearFlags="Skybox", fieldOfView=55.0, farClipPlane=400.0),
                                 comp("AudioListener")],
                 pos=[x0, CAMERA_HEIGHT, CAMERA_BACK], rot=[11, 0, 0], tag="MainCamera")
    return {"name": "MainMenu",
            "environment": {"sky": {"top": "#1d3350", "bottom": "#c9b79a"}, "ambient": "#5a5e66"},
            "objects": [sound, wallet(), camera, showroom_world(), showroom_controller(), menu_controller(),
                        menu_canvas]}


def main():
    make_pictures()
    g.write_scene(career_main_menu(g.main_menu_scene()))


if __name__ == "__main__":
    main()
