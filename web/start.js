// Starts the page once every panel's script has added its panel.
"use strict";
App.start();
