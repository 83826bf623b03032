// Start-up of the game's page (linked ahead of emscripten's loader). The save folder lives in
// IndexedDB: it is mounted and loaded before main() runs, since the store opens first thing, and
// copied back after every commit of the store. Also the page's test hook and the sound unlock.

var motocitySaveFolder = '/save';
// The page's query becomes flags: motocity.html?scene=MainMenu runs with --scene MainMenu.
Module['arguments'] = ['--prefs-dir', motocitySaveFolder];
new URLSearchParams(location.search).forEach(function (value, name) {
  Module['arguments'].push('--' + name);
  if (value !== '') Module['arguments'].push(value);
});

Module['preRun'] = [].concat(Module['preRun'] || [], function () {
  FS.mkdir(motocitySaveFolder);
  FS.mount(IDBFS, {}, motocitySaveFolder);
  addRunDependency('motocity-save');
  FS.syncfs(true, function (error) {
    if (error) err('warning: the saved game could not be read from the browser storage (' + error + ')');
    removeRunDependency('motocity-save');
  });
});

// One copy at a time; commits that land meanwhile are covered by one more copy after it. A
// failing copy warns once until a copy succeeds again.
Module['motocitySave'] = {
  busy: false,
  again: false,
  failing: false,
  flush: function () {
    var save = this;
    if (save.busy) {
      save.again = true;
      return;
    }
    save.busy = true;
    FS.syncfs(false, function (error) {
      save.busy = false;
      if (error && !save.failing)
        err('warning: the game could not be saved to the browser storage (' + error + ')');
      save.failing = !!error;
      if (save.again) {
        save.again = false;
        save.flush();
      }
    });
  },
};

// What the page's tests and benchmarks read: the scene, a field of the one live component of a
// type, where a widget is on the canvas, a saved number, each frame's work time, the heading of a
// component's object, and whether every commit has reached IndexedDB.
Module['motocity'] = {
  scene: function () { return Module.ccall('motocity_scene', 'string', [], []); },
  field: function (type, name) {
    return Module.ccall('motocity_field', 'string', ['string', 'string'], [type, name]);
  },
  place: function (name) {
    var at = Module.ccall('motocity_place', 'string', ['string'], [name]);
    return at ? at.split(' ').map(Number) : null;
  },
  savedInt: function (key) { return Module.ccall('motocity_saved_int', 'number', ['string', 'number'], [key, -1]); },
  frameTimes: function () {
    return Module.ccall('motocity_frame_times', 'string', [], []).trim().split(' ').filter(Boolean).map(Number);
  },
  heading: function (type) { return Module.ccall('motocity_heading', 'number', ['string'], [type]); },
  saved: function () { return !Module['motocitySave'].busy && !Module['motocitySave'].again; },
};

// Browsers keep sound off until the player touches the page, and only some events count
// (a touch's end, not its start): every audio context the game makes resumes on those.
if (typeof window !== 'undefined' && window.AudioContext) {
  var motocityAudio = [];
  var BrowserAudioContext = window.AudioContext;
  window.AudioContext = function (options) {
    var context = new BrowserAudioContext(options);
    motocityAudio.push(context);
    return context;
  };
  ['touchend', 'pointerup', 'keydown', 'click'].forEach(function (type) {
    document.addEventListener(type, function () {
      motocityAudio.forEach(function (c) { if (c.state === 'suspended') c.resume(); });
    }, true);
  });
}
