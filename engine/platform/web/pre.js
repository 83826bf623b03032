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

// Read from IndexedDB as soon as the loader has set up its file system, while the game and its data
// still download, rather than after both have arrived.
Module['preInit'] = [].concat(Module['preInit'] || [], function () {
  FS.mkdir(motocitySaveFolder);
  FS.mount(IDBFS, {}, motocitySaveFolder);
  addRunDependency('motocity-save');
  FS.syncfs(true, function (error) {
    if (error) err('warning: the saved game could not be read from the browser storage (' + error + ')');
    removeRunDependency('motocity-save');
  });
});

// After each commit the store's files (the database and its write-ahead log) go straight into
// IndexedDB in one transaction, begun at once: a purchase is kept even if the tab dies a moment
// later. Everything else in the folder (backups, events, the ghost, the sound cache) follows by a
// whole-folder copy a second later. One copy of each kind at a time; commits that land meanwhile
// are covered by one more copy after it. A failing copy warns once until a copy succeeds again.
var motocityStoreFiles = ['prefs.db', 'prefs.db-wal', 'prefs.db-journal'];
Module['motocitySave'] = {
  busy: false,
  again: false,
  folderBusy: false,
  folderAgain: false,
  folderTimer: 0,
  failing: false,
  warn: function (error) {
    if (error && !this.failing) err('warning: the game could not be saved to the browser storage (' + error + ')');
    this.failing = !!error;
  },
  persistAsked: false,
  // The store's files: called by the game after every commit; `together` after a group's (the
  // player now owns something): the browser is asked, once, never to evict the storage.
  flush: function (together) {
    var save = this;
    if (together && !save.persistAsked && navigator.storage && navigator.storage.persist) {
      save.persistAsked = true;
      navigator.storage.persist().catch(function () {});
    }
    if (save.busy) {
      save.again = true;
      return;
    }
    save.busy = true;
    var finish = function (error) {
      save.busy = false;
      save.warn(error);
      if (save.again) {
        save.again = false;
        save.flush();
      }
    };
    IDBFS.getDB(motocitySaveFolder, function (error, db) {
      if (error) return finish(error);
      var tx;
      try {
        tx = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
        var files = tx.objectStore(IDBFS.DB_STORE_NAME);
        motocityStoreFiles.forEach(function (name) {
          var path = motocitySaveFolder + '/' + name;
          var stat = null;
          try { stat = FS.stat(path); } catch (e) { /* not there: gone from storage too */ }
          if (stat) files.put({ timestamp: stat.mtime, mode: stat.mode, contents: FS.readFile(path) }, path);
          else files.delete(path);
        });
      } catch (e) {
        return finish(e);
      }
      tx.oncomplete = function () { finish(null); };
      tx.onerror = function (e) { e.preventDefault(); finish(tx.error || 'the copy failed'); };
      tx.onabort = function () { finish(tx.error || 'the copy was aborted'); };
    });
    save.folderSoon();
  },
  folderSoon: function () {
    var save = this;
    if (save.folderTimer) return;
    save.folderTimer = setTimeout(function () {
      save.folderTimer = 0;
      save.folder();
    }, 1000);
  },
  // The whole folder (what else the game writes beside the store).
  folder: function () {
    var save = this;
    if (save.folderBusy) {
      save.folderAgain = true;
      return;
    }
    save.folderBusy = true;
    FS.syncfs(false, function (error) {
      save.folderBusy = false;
      save.warn(error);
      if (save.folderAgain) {
        save.folderAgain = false;
        save.folder();
      }
    });
  },
  // Leaving the page: whatever is still waiting goes now.
  now: function () {
    if (this.folderTimer) {
      clearTimeout(this.folderTimer);
      this.folderTimer = 0;
      this.folder();
    }
  },
  done: function () { return !this.busy && !this.again && !this.folderBusy && !this.folderAgain && !this.folderTimer; },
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
  saved: function () { return Module['motocitySave'].done(); },
  // Every touch target and text on screen, in page pixels: [{path, kind, w, h}] (h: a text's size).
  sizes: function () {
    var lines = Module.ccall('motocity_sizes', 'string', [], []).split('\n').filter(Boolean);
    var k = window.devicePixelRatio || 1;
    return lines.map(function (line) {
      var f = line.split('\t');
      return { kind: f[0], path: f[1], w: Number(f[2]) / k, h: Number(f[3]) / k };
    });
  },
};

// Browsers keep sound off until the player touches the page, and only some events count
// (a touch's end, not its start): every audio context the game makes resumes on those, unless
// the player has left the page.
var motocityAudio = [];
if (typeof window !== 'undefined' && window.AudioContext) {
  var BrowserAudioContext = window.AudioContext;
  window.AudioContext = function (options) {
    var context = new BrowserAudioContext(options);
    motocityAudio.push(context);
    return context;
  };
  ['touchend', 'pointerup', 'keydown', 'click'].forEach(function (type) {
    document.addEventListener(type, function () {
      if (motocityPage.away()) return;
      motocityAudio.forEach(function (c) { if (c.state === 'suspended') c.resume(); });
    }, true);
  });
}

// The player leaves when the page is hidden or unloaded, loses the focus, or the phone is turned
// upright: the game is told at once (a hidden page draws no frames, so the ride pauses now and the
// pause panel is there on return), the sound stops and the save is copied. On return the sound
// comes back; the pause panel waits for the player.
var motocityPage = {
  hidden: false,
  blurred: false,
  upright: false,
  told: false,
  away: function () { return this.hidden || this.blurred || this.upright; },
  update: function () {
    var away = this.away();
    if (away === this.told) return;
    this.told = away;
    motocityAudio.forEach(function (c) {
      if (away && c.state === 'running') c.suspend();
      else if (!away && c.state === 'suspended') c.resume();
    });
    if (Module.calledRun) Module.ccall('motocity_application_pause', null, ['number'], [away ? 1 : 0]);
    if (away) Module['motocitySave'].now();
  },
};
if (typeof window !== 'undefined') {
  var uprightQuery = window.matchMedia('(orientation: portrait)');
  motocityPage.upright = uprightQuery.matches;
  motocityPage.hidden = document.visibilityState === 'hidden';
  var pageChanged = function () {
    motocityPage.hidden = document.visibilityState === 'hidden';
    motocityPage.upright = uprightQuery.matches;
    motocityPage.update();
  };
  document.addEventListener('visibilitychange', pageChanged);
  uprightQuery.addEventListener('change', pageChanged);
  window.addEventListener('pagehide', function () {
    motocityPage.hidden = true;
    motocityPage.update();
  });
  window.addEventListener('pageshow', pageChanged);
  window.addEventListener('blur', function () {
    motocityPage.blurred = true;
    motocityPage.update();
  });
  window.addEventListener('focus', function () {
    motocityPage.blurred = false;
    motocityPage.update();
  });
  // A game that starts while the player is away starts paused.
  Module['postRun'] = [].concat(Module['postRun'] || [], function () {
    motocityPage.told = false;
    if (motocityPage.away()) motocityPage.update();
    motocityScreen.update();
    motocityTilt.send();
  });
}

// What the screen asks of the interface, in the canvas's pixels: the safe area clear of a notch
// and rounded corners (the page's env(safe-area-inset-*), read off a probe element), and on a
// phone (a touch screen under 600 page pixels on its short side) thumb-sized targets, 44 page
// pixels (7 mm), and text of at least 12. Tablets and desktop windows keep the authored sizes.
var motocityScreen = {
  probe: null,
  sent: '',
  phone: function () {
    var coarse = window.matchMedia('(pointer: coarse)').matches;
    return coarse && Math.min(screen.width, screen.height) < 600;
  },
  update: function () {
    if (!Module.calledRun) return;
    if (!this.probe) {
      this.probe = document.createElement('div');
      this.probe.style.cssText = 'position:fixed;visibility:hidden;pointer-events:none;' +
        'padding:env(safe-area-inset-top) env(safe-area-inset-right) env(safe-area-inset-bottom) env(safe-area-inset-left)';
      document.body.appendChild(this.probe);
    }
    var css = getComputedStyle(this.probe);
    var k = window.devicePixelRatio || 1;
    var px = function (v) { return (parseFloat(v) || 0) * k; };
    var phone = this.phone();
    var args = [px(css.paddingLeft), px(css.paddingTop), px(css.paddingRight), px(css.paddingBottom),
                phone ? 44 * k : 0, phone ? 12 * k : 0];
    if (args.join() === this.sent) return;
    this.sent = args.join();
    Module.ccall('motocity_set_screen', null, ['number', 'number', 'number', 'number', 'number', 'number'], args);
  },
};
if (typeof window !== 'undefined') {
  window.addEventListener('resize', function () { motocityScreen.update(); });
  // Insets can change without a resize (a device's emulation, a bar shown): checked now and then.
  setInterval(function () { motocityScreen.update(); }, 500);
}

// Tilt steering: the device's orientation as the angle it is turned like a steering wheel, in
// degrees, right positive: the roll of gravity in the screen's plane, read in the screen's own
// axes so that either landscape way up steers the same. No reading (no sensor): the game hides
// the option. Some browsers ask the player first, at a touch.
var motocityTilt = {
  told: false,
  last: null,
  read: function (e) {
    if (e.beta === null || e.gamma === null) return;
    var rad = Math.PI / 180;
    var b = e.beta * rad, g = e.gamma * rad;
    // Gravity in the device's axes (x right, y up the portrait screen).
    var gx = Math.cos(b) * Math.sin(g), gy = -Math.sin(b);
    var turn = ((screen.orientation && screen.orientation.angle) || window.orientation || 0) * rad;
    // In the screen's axes (x right, y up), the screen turned `turn` anticlockwise on the device.
    var sx = gx * Math.cos(turn) - gy * Math.sin(turn), sy = gx * Math.sin(turn) + gy * Math.cos(turn);
    motocityTilt.last = Math.atan2(sx, -sy) / rad;
    motocityTilt.send();
  },
  // Readings before the game runs are kept for it: a sensor may report only once, at the start.
  send: function () {
    if (motocityTilt.last === null || !Module.calledRun) return;
    motocityTilt.told = true;
    Module.ccall('motocity_tilt', null, ['number'], [motocityTilt.last]);
  },
};
if (typeof window !== 'undefined') {
  window.addEventListener('deviceorientation', motocityTilt.read);
  document.addEventListener('touchend', function ask() {
    document.removeEventListener('touchend', ask, true);
    if (window.DeviceOrientationEvent && DeviceOrientationEvent.requestPermission)
      DeviceOrientationEvent.requestPermission().catch(function () {});
  }, true);
}
