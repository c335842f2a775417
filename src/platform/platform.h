// The platform services a program runs on, handed down by main() (or a test) by reference.
#pragma once

namespace plat {

class App;
class System;
class DisplayDevice;
class Input;
class SoundDevice;
class MusicPlayer;
class Http;

// Everything the program proper may call outside itself. The backend owns every service.
struct Platform {
  App& app;
  System& system;
  DisplayDevice& video;
  Input& input;
  SoundDevice& sound;
  MusicPlayer& music;
  Http& http;
};

}  // namespace plat
