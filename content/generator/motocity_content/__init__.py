# The game's content generators as one library: each module builds one part of the content and the
# make_*.py scripts beside this folder write it. Standard library only.
#   scene_kit       builders of plain objects and UI pieces, and the one file layout scenes and asset
#                   lists are written in
#   command_line    the scripts' shared command line (--out FOLDER)
#   city            the street grid, blocks, outer wall and traffic signals (riding and race scenes)
#   bikes           the fifteen bikes, their handling, models, riders and the bike objects
#   vehicle_fx      skid marks, tyre smoke, crash effects and engine audio fitted to built bikes
#   pedestrians     the people who walk the city and the levels' crossings
#   traffic         the ambient cars and bikes looping the blocks
#   levels          every mode's levels: lanes, checkpoints, zones, par times, rewards
#   riding_hud      the riding interface: pedals, buttons, speedometer, panels, tutorial overlay
#   gameplay_scene  the riding scene put together and its asset lists
#   menu            the splash, main menu and cut scenes
#   race            the race scene: circuit, grid, rivals and its interface
#   icons           the pictograms, drawn as shapes the game rasterises at load
#   app_icons       the web app's home-screen pictures, from the app icon's shapes
