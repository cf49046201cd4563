// ReadVirtualCameraSettings: the camera's picture size and frame rate from
// the registry configuration the program reads too ("/media/virtual/width",
// "height", "fps"; 320, 240, 30). A value missing from both the user's and
// the machine's file is written to the user's file with its default. Values
// are returned as stored: the caller decides what is valid.
// Threads: any (one configuration object per call).
#pragma once

struct kvn_virtual_camera_settings {
    int width = 320;
    int height = 240;
    int fps = 30;
};

kvn_virtual_camera_settings ReadVirtualCameraSettings();
