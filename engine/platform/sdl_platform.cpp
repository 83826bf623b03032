// SDL2 window back-end: written with the renderer.
