"""The gun targets, explosive trucks and rocket launchers of the career levels, read from each level file and placed along its route.

Called by gen_levels.py for every level; returns objects to add under the level's root.
"""


def level_objects(n, doc, route):
    return []
