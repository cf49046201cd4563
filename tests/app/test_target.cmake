# The libraries of src/ that the tests use.
set(test_libraries kvn_app kvn_dialogs kvn_net kvn_preload kvn_render kvn_startup kvn_test_program_traces)

# The program folder holds the UI font, the skin, the shaders and the track
# resources that the program and its main canvas load.
target_compile_definitions(${target} PRIVATE KVN_TEST_PROGRAM_FOLDER="${CMAKE_BINARY_DIR}/bin"
  KVN_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_dependencies(${target} KVN kvn_held_create_preload kvn_dmx_artnet_peer_output)
# The wiring tests send and decode OSC packets with liblo.
pkg_check_modules(KVN_APP_TEST_LIBLO REQUIRED IMPORTED_TARGET liblo)
target_link_libraries(${target} PRIVATE PkgConfig::KVN_APP_TEST_LIBLO)
# The main road and the master output's frames start the program with its
# windows on the display; real pointer and key input moves the display's
# pointer and takes the keyboard focus; the monitor test window's test
# reads what the display server shows of its window, which another test's
# window may cover: each of them runs alone.
set(serial_tests "MainRoad.*:MasterOutputFrame.*:RealInput.*:MonitorTestWindow.*:Splash.*")

# The program itself, started as a user starts it.
add_test(NAME KvnSmoke.StartsDrawsAndEndsOnSigterm
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/kvn_smoke_test.sh $<TARGET_FILE:KVN>)
set_tests_properties(KvnSmoke.StartsDrawsAndEndsOnSigterm PROPERTIES TIMEOUT 180)
# Where OpenGL cannot be set up (a display of its own without GLX, under
# openbox) KVN shows a coded message in a box and ends without a crash. It
# takes the login's single-instance lock: it runs alone.
add_test(NAME KvnStartup.WithoutOpenGlEndsWithACodedMessageInABoxAndNoCrash
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/kvn_no_opengl_outside_test.sh $<TARGET_FILE:KVN>)
set_tests_properties(KvnStartup.WithoutOpenGlEndsWithACodedMessageInABoxAndNoCrash
  PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE)

# SIGTERM while a modal dialog is open. The kiosk test clicks with the
# display's real pointer; both start KVN under the login the smoke test
# uses, so they run alone.
add_test(NAME KvnOutside.SigtermWhileTheKioskDialogIsOpenEndsNormally
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/kvn_kiosk_dialog_sigterm_test.sh $<TARGET_FILE:KVN>)
add_test(NAME KvnOutside.AStoredMonitorSetUpAsksAfterTheMainWindowAndSigtermEndsNormally
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/kvn_monitor_question_sigterm_test.sh $<TARGET_FILE:KVN>)
set_tests_properties(KvnOutside.SigtermWhileTheKioskDialogIsOpenEndsNormally
  KvnOutside.AStoredMonitorSetUpAsksAfterTheMainWindowAndSigtermEndsNormally PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)

# The program started on the demo's show: its output window, read from the
# display server, plays the movie; once on the test display with no window
# manager, once on a display of its own under openbox, as on an operator's
# desktop. It reads the display: it runs alone.
add_test(NAME KvnOutputWindow.PlaysTheDemoMovieAndGoesBlackAtOpacityZero
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/kvn_output_window_playback_test.sh $<TARGET_FILE:KVN>
    ${PROJECT_SOURCE_DIR})
add_test(NAME KvnOutputWindow.StartsUnderAWindowManagerAndPlaysTheDemoMovie
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/kvn_output_window_playback_test.sh $<TARGET_FILE:KVN>
    ${PROJECT_SOURCE_DIR} --window-manager)
set_tests_properties(KvnOutputWindow.PlaysTheDemoMovieAndGoesBlackAtOpacityZero
  KvnOutputWindow.StartsUnderAWindowManagerAndPlaysTheDemoMovie PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)

# Effect packs in the running program: a final effect from effects/ in the
# working folder tints the output window, OSC moves its slider and colour,
# a saved show brings them back in the next run, and a broken pack leaves
# the picture. It reads the display: it runs alone.
add_test(NAME KvnEffects.AFinalEffectPackTintsTheOutputAndFollowsOsc
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/kvn_effects_outside_test.sh $<TARGET_FILE:KVN> ${PROJECT_SOURCE_DIR})
set_tests_properties(KvnEffects.AFinalEffectPackTintsTheOutputAndFollowsOsc PROPERTIES TIMEOUT 360 RUN_SERIAL TRUE)

# Shader management driven with xdotool under openbox on a display of the
# test's own: packs downloaded from a local HTTPS repository over the
# dialog, the effect they bring, and two screenshots with one question. It
# drives the pointer and keyboard: it runs alone.
add_test(NAME KvnShaderDownload.PacksFromAnHttpsRepositoryChangeTheOutputAndScreenshotsMatchIt
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/kvn_shader_download_outside_test.sh $<TARGET_FILE:KVN> ${PROJECT_SOURCE_DIR})
set_tests_properties(KvnShaderDownload.PacksFromAnHttpsRepositoryChangeTheOutputAndScreenshotsMatchIt PROPERTIES TIMEOUT 300
  RUN_SERIAL TRUE)

# Remote loads that must not stop the program, sent over OSC on 127.0.0.1.
add_test(NAME KvnRemoteLoad.RefusedLoadsKeepKvnAnswering
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/kvn_remote_load_test.sh $<TARGET_FILE:KVN>)
set_tests_properties(KvnRemoteLoad.RefusedLoadsKeepKvnAnswering PROPERTIES TIMEOUT 180)

# Fifty show loads of each part over OSC on 127.0.0.1 keep the resident
# memory flat; a playlist of 20,000 cells is refused while KVN answers.
add_test(NAME KvnShowLoadMemory.RepeatedLoadsReleaseTheShowBefore
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/kvn_show_load_memory_outside_test.sh $<TARGET_FILE:KVN>)
set_tests_properties(KvnShowLoadMemory.RepeatedLoadsReleaseTheShowBefore PROPERTIES TIMEOUT 900)
# An OSC flood on 127.0.0.1 (bursts of clip loads, seeded mutated
# messages): threads stay bounded and SIGTERM ends KVN quickly. It loads
# the machine: it runs alone.
add_test(NAME KvnOscFlood.ThreadsStayBoundedAndSigtermEndsQuickly
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/kvn_osc_flood_outside_test.sh $<TARGET_FILE:KVN> ${PROJECT_SOURCE_DIR})
set_tests_properties(KvnOscFlood.ThreadsStayBoundedAndSigtermEndsQuickly PROPERTIES TIMEOUT 240 RUN_SERIAL TRUE)

# A console's fader over Art-Net on 127.0.0.1 moves the active layer's
# opacity on the demo show. It binds the Art-Net port and reads the
# display: it runs alone.
add_test(NAME KvnDmxArtnet.AFaderOnDmx1Slash1MovesTheOpacity
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/kvn_dmx_artnet_outside_test.sh $<TARGET_FILE:KVN> ${PROJECT_SOURCE_DIR})
set_tests_properties(KvnDmxArtnet.AFaderOnDmx1Slash1MovesTheOpacity PROPERTIES TIMEOUT 240 RUN_SERIAL TRUE
  RESOURCE_LOCK artnet_port_6454)

# OLA as the console and the fixture, each side in a network namespace of
# the test's own: OLA's Art-Net and sACN levels move the opacity, sACN
# priority holds, and OLA records the DMX receiver's Art-Net output. It
# reads the display: it runs alone.
add_test(NAME KvnDmxOla.OlaLevelsMoveTheOpacityAndOlaRecordsTheArtnetOutput
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/kvn_dmx_ola_outside_test.sh $<TARGET_FILE:KVN> ${PROJECT_SOURCE_DIR}
    $<TARGET_FILE:kvn_dmx_artnet_peer_output>)
set_tests_properties(KvnDmxOla.OlaLevelsMoveTheOpacityAndOlaRecordsTheArtnetOutput PROPERTIES TIMEOUT 240
  RUN_SERIAL TRUE)

# Simulated IO events sent over OSC on 127.0.0.1, with and without the
# distribution of IO events to other machines.
add_test(NAME KvnIoSimulate.OscTextsReachTheReceiversAndAreNeverSentBack
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/kvn_io_simulate_outside_test.sh $<TARGET_FILE:KVN>)
set_tests_properties(KvnIoSimulate.OscTextsReachTheReceiversAndAreNeverSentBack PROPERTIES TIMEOUT 240)

# Two KVN processes on 127.0.0.1 and 127.0.0.2 in one synchronised show:
# the lower leads, the other follows it and takes its frame rate.
add_test(NAME KvnSyncTwoMachines.TheLowerAddressLeadsAndTheOtherTakesItsRate
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/kvn_sync_two_machines_outside_test.sh $<TARGET_FILE:KVN>)
set_tests_properties(KvnSyncTwoMachines.TheLowerAddressLeadsAndTheOtherTakesItsRate PROPERTIES TIMEOUT 240)

# The External IO dialog opened with Ctrl+1 under openbox on a display of
# its own: a mapping line typed in, applied and kept after Cancel drives the
# master output's opacity from a simulated DMX event and stays in
# config.xml. It drives that display's pointer and keyboard: it runs alone.
add_test(NAME KvnOutside.TheIoDialogMapsADmxChannelThatDrivesTheOpacity
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/kvn_io_dialog_outside_test.sh $<TARGET_FILE:KVN>)
set_tests_properties(KvnOutside.TheIoDialogMapsADmxChannelThatDrivesTheOpacity PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)

# The keyboard and timer receivers under openbox on a display of its own:
# the key A typed into the main window drives the master output's opacity,
# and Ctrl+T runs a time warp from New Year's Eve whose "yearly" event moves
# its translation. It drives that display's keyboard: it runs alone.
add_test(NAME KvnOutside.KeysAndTheWarpedNewYearDriveWidgets
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/kvn_keyboard_timer_outside_test.sh $<TARGET_FILE:KVN>)
set_tests_properties(KvnOutside.KeysAndTheWarpedNewYearDriveWidgets PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)

# TUIO cursors sent with oscsend move a widget through a mapping line, a
# line written to the TCP text input sets another, and with open_wii and
# connectonstart on and no devices the log tells so and KVN runs on. It
# uses loopback ports only and no pointer or keyboard.
add_test(NAME KvnOutside.TuioCursorsAndTcpLinesDriveWidgetsWithoutDevices
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/kvn_tuio_tcp_wii_outside_test.sh $<TARGET_FILE:KVN>)
set_tests_properties(KvnOutside.TuioCursorsAndTcpLinesDriveWidgetsWithoutDevices PROPERTIES TIMEOUT 180)

# Art-Net set up in the External IO dialog ("Open Art-Net", a short name,
# "Connect") under openbox: an ArtPoll on 127.0.0.1 is answered with the
# typed name and config.xml keeps it. It drives the display's pointer and
# keyboard and takes Art-Net's fixed port: it runs alone.
add_test(NAME KvnOutside.TheIoDialogConnectsArtnetUnderTheTypedName
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/kvn_io_dialog_artnet_outside_test.sh $<TARGET_FILE:KVN>)
set_tests_properties(KvnOutside.TheIoDialogConnectsArtnetUnderTheTypedName PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE
  RESOURCE_LOCK artnet_port_6454)

# The Windows settings driven with xdotool on a two-screen display of the
# test's own: it drives the pointer and keyboard, it runs alone.
add_test(NAME KvnOutside.TickedMonitorsBecomeTheOutputWindowAtTheNextStart
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/kvn_windows_dialog_outside_test.sh $<TARGET_FILE:KVN>)
set_tests_properties(KvnOutside.TickedMonitorsBecomeTheOutputWindowAtTheNextStart PROPERTIES TIMEOUT 180
  RUN_SERIAL TRUE)

# The media settings driven with xdotool under openbox on a display of the
# test's own: Ctrl+2, "Right" on the page "Supertitle Text" and OK put a
# played subtitle at the output's right edge; config.xml and the KVNBase
# store keep the choices. It drives the pointer and keyboard: it runs alone.
add_test(NAME KvnOutside.MediaSettingsPutTheSubtitleAtTheRightEdge
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/kvn_media_dialog_outside_test.sh $<TARGET_FILE:KVN>)
set_tests_properties(KvnOutside.MediaSettingsPutTheSubtitleAtTheRightEdge PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)

# Unattended running driven with xdotool under openbox on a display of the
# test's own: the settings password set through Ctrl+5, a kiosk entry
# selected and the guarded close. It drives the pointer and keyboard: it
# runs alone.
add_test(NAME KvnOutside.PasswordSetWithCtrl5GuardsTheKioskEntryAndTheClose
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/kvn_unattended_outside_test.sh $<TARGET_FILE:KVN>)
set_tests_properties(KvnOutside.PasswordSetWithCtrl5GuardsTheKioskEntryAndTheClose PROPERTIES TIMEOUT 180
  RUN_SERIAL TRUE)

# The main menu driven with xdotool on the demo show: frames go on while a
# menu is open, a wrong settings password leaves the show file alone, Exit
# asks and ends the program. It drives the display's pointer and keyboard:
# it runs alone.
add_test(NAME KvnOutside.MainMenuKeepsFramesGuardsSavingAndExitsOnYes
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/kvn_main_menu_outside_test.sh $<TARGET_FILE:KVN> ${PROJECT_SOURCE_DIR})
set_tests_properties(KvnOutside.MainMenuKeepsFramesGuardsSavingAndExitsOnYes PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)

# A show saved into another folder through File, Save as.. plays the same
# movie when KVN starts with it again; under openbox on a display of its
# own. It drives that display's pointer and keyboard: it runs alone.
add_test(NAME KvnOutside.AShowSavedIntoAnotherFolderPlaysTheSameMovie
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/kvn_show_save_elsewhere_outside_test.sh $<TARGET_FILE:KVN>
    ${PROJECT_SOURCE_DIR})
set_tests_properties(KvnOutside.AShowSavedIntoAnotherFolderPlaysTheSameMovie PROPERTIES TIMEOUT 240 RUN_SERIAL TRUE)

# The log window fetched with Ctrl+Shift under openbox: held alone it opens
# the closed window at the pointer, a shortcut's chord does not. It holds
# keys on a display of its own: it runs alone.
add_test(NAME KvnLogWindow.CtrlShiftHeldOpensTheClosedLogWindowAtThePointer
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/kvn_log_window_outside_test.sh $<TARGET_FILE:KVN>)
set_tests_properties(KvnLogWindow.CtrlShiftHeldOpensTheClosedLogWindowAtThePointer PROPERTIES TIMEOUT 180
  RUN_SERIAL TRUE)

# A show saved with other settings: the comparison's dialog answered with
# Return, then Ctrl+S. It types into the display's windows: it runs alone.
add_test(NAME KvnShowConfiguration.AskedAtLoadKeptOnReturnAndSavedWithCtrlS
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/kvn_show_configuration_test.sh $<TARGET_FILE:KVN>
    ${PROJECT_SOURCE_DIR})
set_tests_properties(KvnShowConfiguration.AskedAtLoadKeptOnReturnAndSavedWithCtrlS PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)

# The playlist read from a show and saved with it by Ctrl+S, and a show
# whose playlist has the very old form. It types into the display's
# windows: it runs alone.
add_test(NAME KvnPlaylistFile.TheShowsPlaylistIsSavedWithItAndTheVeryOldFormKeepsTheCues
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/kvn_playlist_file_outside_test.sh $<TARGET_FILE:KVN>
    ${PROJECT_SOURCE_DIR})
set_tests_properties(KvnPlaylistFile.TheShowsPlaylistIsSavedWithItAndTheVeryOldFormKeepsTheCues
  PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)

# Tracks, layers, their clips' effects and their managers driven over OSC on
# the demo show, the replies read on 127.0.0.1 and the output window from
# the display. It reads the display: it runs alone.
add_test(NAME KvnRemoteControl.TracksLayersAndManagersAnswerAndActFromOutside
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/kvn_remote_control_outside_test.sh $<TARGET_FILE:KVN>
    ${PROJECT_SOURCE_DIR})
set_tests_properties(KvnRemoteControl.TracksLayersAndManagersAnswerAndActFromOutside PROPERTIES TIMEOUT 240 RUN_SERIAL TRUE)

# The playlist driven over OSC on 127.0.0.1 as a desk drives it: the
# transport children, "info", "select", the active grid's addresses and the
# state feedback read by a listener on 127.0.0.1; then the green comment band
# of the cue played last, read from the display, and a click on it. It drives
# the display's pointer and reads the display: it runs alone.
add_test(NAME KvnPlaylistRemote.TransportInfoSelectAndFeedbackFromOutside
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/kvn_playlist_remote_outside_test.sh $<TARGET_FILE:KVN>)
set_tests_properties(KvnPlaylistRemote.TransportInfoSelectAndFeedbackFromOutside PROPERTIES TIMEOUT 180
  RUN_SERIAL TRUE)

# Time code sent as "/kvn/midi" over OSC on 127.0.0.1 fires the timecode
# cues of a two-grid show's playlist once, and again after Go to Start; the
# four feedback keys read by a listener on 127.0.0.1. Its checks wait on
# feedback timing: it runs alone.
add_test(NAME KvnPlaylistTimecode.TimeCodeFiresCuesOnceAndAgainAfterGoToStartFromOutside
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/kvn_playlist_timecode_outside_test.sh $<TARGET_FILE:KVN>)
set_tests_properties(KvnPlaylistTimecode.TimeCodeFiresCuesOnceAndAgainAfterGoToStartFromOutside
  PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)

# A show whose playlist holds an Auto Step that jumps past a cue and a Go to
# Start that plays again, on a display of its own under openbox: Play over
# OSC on 127.0.0.1 and the active grid's "info" replies show the pointer
# jump after the delay and the show back at its first cue after the next
# Play. Its checks wait on playing times: it runs alone.
add_test(NAME KvnPlaylistJumps.AutoStepJumpsAndGoToStartPlaysAgainFromOutside
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/kvn_playlist_jumps_outside_test.sh $<TARGET_FILE:KVN>)
set_tests_properties(KvnPlaylistJumps.AutoStepJumpsAndGoToStartPlaysAgainFromOutside
  PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)

# A show playing a bright movie whose first cue holds OSC, PJLink, MIDI,
# DMX and Load Keystone cells, in a network namespace of its own under
# openbox: Play over OSC on 127.0.0.1 reaches liblo's oscdump and the
# projector emulator lampcheck, KVN logs its missing MIDI output, and the
# keystone file the cell names relative to the show shrinks the picture on
# the output window to the middle, black around it. It waits on its peers'
# logs and reads the output window from the display: it runs alone.
add_test(NAME KvnPlaylistDeviceCells.OscPjlinkMidiAndKeystoneCellsActFromOutside
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/kvn_playlist_device_cells_outside_test.sh $<TARGET_FILE:KVN>
          $<TARGET_FILE:lampcheck>)
set_tests_properties(KvnPlaylistDeviceCells.OscPjlinkMidiAndKeystoneCellsActFromOutside
  PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)

# Scripts: a show's JavaScript cell and a DMX mapping line's on_trigger
# script send OSC to liblo's oscdump on 127.0.0.1 when oscsend plays the cue
# and simulates the DMX input; the cell's preload, grabber and media proxies
# answer, and the line's script steps the playlist through kvn.playlist; a
# runaway cell script is stopped by its time limit and named in the log
# while the live sign goes on. It waits on its peers' output only, with one
# start of KVN.
add_test(NAME KvnScripts.CellAndMappingLineScriptsActFromOutside
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/kvn_script_outside_test.sh $<TARGET_FILE:KVN>)
set_tests_properties(KvnScripts.CellAndMappingLineScriptsActFromOutside PROPERTIES TIMEOUT 120)
# The script console under openbox: a cell's printed lines read out of it
# with Ctrl+Shift+J, Ctrl+A, Ctrl+C and xclip; "Close" and showing it again.
add_test(NAME KvnScriptConsole.PrintedLinesShowAfterCtrlShiftJAndStayThroughClose
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/kvn_script_console_outside_test.sh $<TARGET_FILE:KVN>)
set_tests_properties(KvnScriptConsole.PrintedLinesShowAfterCtrlShiftJAndStayThroughClose PROPERTIES TIMEOUT 120)

# The system cells: a show runs a fixture script and loads the next show,
# which plays by itself, runs it again and shuts KVN and (a stub of) the
# computer down. Its checks wait on playing times: it runs alone.
add_test(NAME KvnPlaylistSystemCells.ProgramsShowsAndShutdownFromOutside
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/kvn_playlist_system_cells_outside_test.sh $<TARGET_FILE:KVN>)
set_tests_properties(KvnPlaylistSystemCells.ProgramsShowsAndShutdownFromOutside
  PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)

# A show whose playlist starts a preload clip: Play over OSC on 127.0.0.1
# shows the movie, the trigger's layer address takes its opacity, the next
# Go clears it; a subtitle cell's cue shows its text with whole glyphs under
# the default text settings. It reads the output window from the display:
# it runs alone.
add_test(NAME KvnPlaylistTrigger.PlayShowsThePreloadClipAndTheSubtitleCellsTextFromOutside
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/kvn_playlist_trigger_outside_test.sh $<TARGET_FILE:KVN>
    ${PROJECT_SOURCE_DIR})
set_tests_properties(KvnPlaylistTrigger.PlayShowsThePreloadClipAndTheSubtitleCellsTextFromOutside
  PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)

# The Clip Trigger settings panel under openbox: xdotool selects the cell,
# sets "auto" and a repeat count of 2; Ctrl+S saves them into the show;
# Play over OSC on 127.0.0.1 shows the movie on the output window. It
# clicks into and reads a display of its own, and sends OSC: it runs alone.
add_test(NAME KvnPlaylistTriggerPanel.AutoAndARepeatCountAreSavedAndPlayFromOutside
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/kvn_playlist_trigger_panel_outside_test.sh $<TARGET_FILE:KVN>
    ${PROJECT_SOURCE_DIR})
set_tests_properties(KvnPlaylistTriggerPanel.AutoAndARepeatCountAreSavedAndPlayFromOutside
  PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)

# A show whose playlist fades its clip out and clears it, then restarts the
# runtime counter: Play over OSC on 127.0.0.1 once per cue; the output
# window read from the display passes from the movie's decoded level to
# black, the trigger's layer address answers no more, the runtime counter
# answers 00:00:00 and counts on. KVN runs under openbox on a display of its
# own; it reads that display's windows and keeps timing: it runs alone.
add_test(NAME KvnPlaylistFade.FadeClearsTheClipAndResetCounterRestartsTheRuntimeFromOutside
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/kvn_playlist_fade_outside_test.sh $<TARGET_FILE:KVN>
    ${PROJECT_SOURCE_DIR})
set_tests_properties(KvnPlaylistFade.FadeClearsTheClipAndResetCounterRestartsTheRuntimeFromOutside
  PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)

# A show whose first cue runs a looping timeline on the first track's fader
# and whose second cue holds a Timeline Stop: Play over OSC on 127.0.0.1 once
# per cue; "info" on /kvn/track/1 follows the curve, then rests at its end,
# and the output window read from the display darkens and brightens with
# the fader; clicks on the timeline cell and its receiver row open its tab
# and the curve window. KVN runs under openbox on a display of its own; the
# test clicks into and reads that display's windows and keeps timing: it
# runs alone.
add_test(NAME KvnPlaylistTimeline.ALoopingTimelineMovesTheFaderAndRunsOutAtATimelineStopFromOutside
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/kvn_playlist_timeline_outside_test.sh $<TARGET_FILE:KVN>
    ${PROJECT_SOURCE_DIR})
set_tests_properties(KvnPlaylistTimeline.ALoopingTimelineMovesTheFaderAndRunsOutAtATimelineStopFromOutside
  PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)

# A picture sequence in a show's patch: the question answered with xdotool,
# the frames read from the output window. It types into the display's
# windows and reads the display: it runs alone.
add_test(NAME KvnImageSequence.AskedOnceThenPlaysAtItsRateFromOutside
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/kvn_image_sequence_outside_test.sh $<TARGET_FILE:KVN>
    ${PROJECT_SOURCE_DIR})
set_tests_properties(KvnImageSequence.AskedOnceThenPlaysAtItsRateFromOutside PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)

# A picture sequence packed into frame cache files in the background: the
# Capture tab's row button suspends and resumes it, a second run plays the
# files. The first run's KVN holds the third chunk back until the click
# (kvn_held_create_preload). It clicks into the display's windows and reads
# the display: it runs alone.
add_test(NAME KvnCompression.CaptureTabSuspendsAndResumesAndTheFilesPlayFromOutside
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/kvn_compression_outside_test.sh $<TARGET_FILE:KVN>
    ${PROJECT_SOURCE_DIR} $<TARGET_FILE:kvn_held_create_preload>)
set_tests_properties(KvnCompression.CaptureTabSuspendsAndResumesAndTheFilesPlayFromOutside
  PROPERTIES TIMEOUT 900 RUN_SERIAL TRUE)

# A PNG, a movie stating BT.709 colours and a 16-bit grey PNG in patches of
# the demo's show, played over OSC on 127.0.0.1: the output window read from
# the display shows each as ImageMagick (pictures) or the ffmpeg command
# (the movie, in the colours its stream states) decode it. It reads the
# display: it runs alone.
add_test(NAME KvnPicture.PicturesAndMovieColoursShowAfterSetFromOutside
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/kvn_picture_outside_test.sh $<TARGET_FILE:KVN>
    ${PROJECT_SOURCE_DIR})
set_tests_properties(KvnPicture.PicturesAndMovieColoursShowAfterSetFromOutside PROPERTIES TIMEOUT 240 RUN_SERIAL TRUE)

# A fake capture device fed by ffmpeg through a FIFO with SMPTE bars,
# marked known, loaded into a layer over OSC on 127.0.0.1: the output window
# read from the display shows ffmpeg's RGB of the bars. It reads the
# display: it runs alone.
add_test(NAME KvnLiveCamera.KnownCameraPlaysInALayerLoadedFromOutside
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/kvn_live_camera_outside_test.sh $<TARGET_FILE:KVN>
    ${PROJECT_SOURCE_DIR})
set_tests_properties(KvnLiveCamera.KnownCameraPlaysInALayerLoadedFromOutside PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)

# A Hap Q movie in patch 1 of the demo's show, played over OSC on
# 127.0.0.1: the output window read from the display shows frames of
# ffmpeg's decode of it, played by the HAP kind. It reads the display: it
# runs alone.
add_test(NAME KvnHap.HapQMovieInThePatchPlaysAfterSetFromOutside
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/kvn_hap_outside_test.sh $<TARGET_FILE:KVN>
    ${PROJECT_SOURCE_DIR})
set_tests_properties(KvnHap.HapQMovieInThePatchPlaysAfterSetFromOutside PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)

# Frame-numbered movies of each codec (and one of variable frame rate)
# loaded into a clip over OSC on 127.0.0.1, held at positions and played
# slowly over the loop's end: the output window read from the display
# shows the frame the clip says. It reads the display: it runs alone.
add_test(NAME KvnMovieFrames.AHeldOrWrappingClipShowsItsFrameInEveryCodecFromOutside
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/kvn_movie_frames_outside_test.sh $<TARGET_FILE:KVN>
    ${PROJECT_SOURCE_DIR})
set_tests_properties(KvnMovieFrames.AHeldOrWrappingClipShowsItsFrameInEveryCodecFromOutside
  PROPERTIES TIMEOUT 480 RUN_SERIAL TRUE)

# A four-colour movie in patch 1 played over OSC on 127.0.0.1: the output
# window shows it as composed, then through the mapping of a keystone file
# loaded over OSC. It reads the display: it runs alone.
add_test(NAME KvnKeystone.LoadedMappingPutsEachColourWhereItsTextureSaysFromOutside
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/kvn_keystone_mainroad_outside_test.sh $<TARGET_FILE:KVN>
    ${PROJECT_SOURCE_DIR})
set_tests_properties(KvnKeystone.LoadedMappingPutsEachColourWhereItsTextureSaysFromOutside PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)

# An Art-Net grabber loaded over OSC over a movie of one colour sends that
# colour as Art-Net to 127.0.0.1, received by the test. It binds the Art-Net
# port and reads the display: it runs alone.
add_test(NAME KvnKeystone.AnArtNetGrabberSendsTheGrabbedColourFromOutside
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/kvn_keystone_artnet_grabber_outside_test.sh $<TARGET_FILE:KVN>
    ${PROJECT_SOURCE_DIR})
set_tests_properties(KvnKeystone.AnArtNetGrabberSendsTheGrabbedColourFromOutside PROPERTIES TIMEOUT 240 RUN_SERIAL TRUE
  RESOURCE_LOCK artnet_port_6454)

# Edge blending from outside: a 2 x 1 grid with soft edges and black levels
# loaded over OSC over a white movie, the output window read back. It reads
# the display: it runs alone.
add_test(NAME KvnKeystone.SoftEdgesAddUpAndBlackLevelsLiftBlackFromOutside
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/kvn_edge_blend_outside_test.sh $<TARGET_FILE:KVN>
    ${PROJECT_SOURCE_DIR})
set_tests_properties(KvnKeystone.SoftEdgesAddUpAndBlackLevelsLiftBlackFromOutside PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)

# Edge blending and a painted mask made from the Keystone tab's side panel
# with xdotool: "Create" with soft edges and black levels, then a "Polygon"
# clicked round a square in the mapping view; the output window read back.
# It drives the display's pointer and reads the display: it runs alone.
add_test(NAME KvnKeystone.SidePanelGridBlendsAndPolygonMasksFromOutside
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/kvn_keystone_panel_blend_outside_test.sh $<TARGET_FILE:KVN>
    ${PROJECT_SOURCE_DIR})
set_tests_properties(KvnKeystone.SidePanelGridBlendsAndPolygonMasksFromOutside PROPERTIES TIMEOUT 240 RUN_SERIAL TRUE)

# A 3D element made from the side panel's "Single Element" list ("Keystone
# 3D") and the show saved with Ctrl+S: its keystone part holds the element.
# It drives the display's pointer and keyboard and reads the display: it
# runs alone.
add_test(NAME KvnKeystone.A3DElementFromTheSidePanelIsSavedWithTheShowFromOutside
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/kvn_keystone_3d_element_outside_test.sh $<TARGET_FILE:KVN>
    ${PROJECT_SOURCE_DIR})
set_tests_properties(KvnKeystone.A3DElementFromTheSidePanelIsSavedWithTheShowFromOutside PROPERTIES TIMEOUT 240 RUN_SERIAL TRUE)

# A 3D element's output from outside: a flat quad model seen by the
# element's projector shows the movie that OSC on 127.0.0.1 plays, on black.
add_test(NAME KvnKeystone.A3DElementProjectsThePlayingMovieOntoItsModelFromOutside
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/kvn_keystone_3d_output_outside_test.sh $<TARGET_FILE:KVN>
    ${PROJECT_SOURCE_DIR})
set_tests_properties(KvnKeystone.A3DElementProjectsThePlayingMovieOntoItsModelFromOutside PROPERTIES TIMEOUT 240 RUN_SERIAL TRUE)

# The side panel's "Pivot Animation" driven from outside: two states of a
# corner pivot recorded with the panel's buttons, then
# "/kvn/keystone_io_animator" over OSC on 127.0.0.1 moves the corner on the
# output window; "Show Animation Curve" shows the curve. It drives the
# display's pointer and keyboard and reads the display: it runs alone.
add_test(NAME KvnKeystone.PivotAnimationStatesFollowTheAnimatorFromOutside
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/kvn_pivot_animation_outside_test.sh $<TARGET_FILE:KVN>
    ${PROJECT_SOURCE_DIR})
set_tests_properties(KvnKeystone.PivotAnimationStatesFollowTheAnimatorFromOutside PROPERTIES TIMEOUT 240 RUN_SERIAL TRUE)

# The Keystone tab driven with xdotool while a four-colour movie plays, on a
# display of its own under openbox: the Mapping View's wheel, Alt drag and
# double click change its view, and a corner pivot dragged there moves that
# corner on the output window. It waits for each step as long as a loaded
# machine needs; it runs alone.
add_test(NAME KvnKeystoneTab.ViewGesturesAndACornerPivotDragFromOutside
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/kvn_keystone_tab_outside_test.sh $<TARGET_FILE:KVN>
    ${PROJECT_SOURCE_DIR})
set_tests_properties(KvnKeystoneTab.ViewGesturesAndACornerPivotDragFromOutside PROPERTIES TIMEOUT 600 RUN_SERIAL TRUE)

# The side panel's pivot editor driven with xdotool while a four-colour movie
# plays: a corner pivot clicked in the Mapping View, "Pivots" opened and "X
# Position" set to half the render width puts that corner mid-window on the
# output window. It reads the display: it runs alone.
add_test(NAME KvnKeystoneTab.XPositionOfHalfTheRenderWidthPutsACornerMidWindowFromOutside
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/kvn_keystone_pivot_editor_outside_test.sh $<TARGET_FILE:KVN>
    ${PROJECT_SOURCE_DIR})
set_tests_properties(KvnKeystoneTab.XPositionOfHalfTheRenderWidthPutsACornerMidWindowFromOutside
  PROPERTIES TIMEOUT 240 RUN_SERIAL TRUE)

# The monitor proxies on a display server of the test's own, split by
# xrandr into two monitors: "Monitors and Output" lists both, and "Change"
# on the second logs S028; "Flash once" on the second monitor reddens it
# and then not. They drive the pointer: each runs alone.
add_test(NAME KvnKeystoneTab.MonitorsAreListedAndChangeLogsS028FromOutside
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/kvn_monitor_proxy_outside_test.sh $<TARGET_FILE:KVN>
    ${PROJECT_SOURCE_DIR} change)
add_test(NAME KvnKeystoneTab.FlashOnceReddensTheSecondMonitorThenNotFromOutside
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/kvn_monitor_proxy_outside_test.sh $<TARGET_FILE:KVN>
    ${PROJECT_SOURCE_DIR} flash)
set_tests_properties(KvnKeystoneTab.MonitorsAreListedAndChangeLogsS028FromOutside
  KvnKeystoneTab.FlashOnceReddensTheSecondMonitorThenNotFromOutside PROPERTIES TIMEOUT 240 RUN_SERIAL TRUE)

# The dome correction switched on with a mirror warp map at the render size:
# the output window shows the movie mirrored left to right. It reads the
# display: it runs alone.
add_test(NAME KvnKeystone.AMirrorDomeMapMirrorsTheOutputWindowFromOutside
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/kvn_dome_mirror_outside_test.sh $<TARGET_FILE:KVN>
    ${PROJECT_SOURCE_DIR})
set_tests_properties(KvnKeystone.AMirrorDomeMapMirrorsTheOutputWindowFromOutside PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)

# A movie dragged from another program (kvn_xdnd_source) onto the Live
# Editor with the display's pointer: its card zooms, moves, plays on the
# output window and goes; "Create Clip" adds an empty one. It drives the
# display's pointer and reads the display: it runs alone, under openbox on
# a display of its own. Its steps wait up to a minute each for what they
# expect: on a heavily loaded machine it takes about ten minutes.
add_dependencies(${target} kvn_xdnd_source)
add_test(NAME KvnLiveEditor.DroppedMovieCardZoomsMovesPlaysAndGoesFromOutside
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/kvn_live_editor_outside_test.sh $<TARGET_FILE:KVN>
    $<TARGET_FILE:kvn_xdnd_source>)
set_tests_properties(KvnLiveEditor.DroppedMovieCardZoomsMovesPlaysAndGoesFromOutside PROPERTIES TIMEOUT 900 RUN_SERIAL TRUE)

# The File Browser panel on a folder of a made movie, picture and show: both
# thumbnails near ffmpeg's own frames, the record files, Ctrl and the wheel
# over the panel taking the detail level down and up, a drag of the movie
# to the Live Editor played with "+", a double click on the show loading it.
# It drives the display's pointer and reads the display: it runs alone.
add_test(NAME KvnFileBrowser.ThumbnailsDragToTheLiveEditorAndAShowLoadedFromOutside
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/kvn_filebrowser_outside_test.sh $<TARGET_FILE:KVN>
    ${PROJECT_SOURCE_DIR})
set_tests_properties(KvnFileBrowser.ThumbnailsDragToTheLiveEditorAndAShowLoadedFromOutside
  PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)

# A click on the main window while the log window has the keyboard focus,
# under openbox: the pointer goes to the right-hand panels' "Tracks" tab and
# clicks in one step; the click takes the focus back and shows the tab. It
# drives the display's pointer and keyboard and reads the display: it runs
# alone.
add_test(NAME KvnOperatorFocus.AClickOnTheMainWindowActsWhileTheLogWindowHasTheFocusFromOutside
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/kvn_operator_focus_outside_test.sh $<TARGET_FILE:KVN>)
set_tests_properties(KvnOperatorFocus.AClickOnTheMainWindowActsWhileTheLogWindowHasTheFocusFromOutside
  PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)

# Files dragged from another program (kvn_xdnd_source) onto the Preload tab
# under openbox: a picture dropped on place 1 fills it, one dropped on the
# panel below the places fills the place after the last. It drives the
# display's pointer and reads the display: it runs alone.
add_test(NAME KvnPreloadTab.DroppedPicturesFillThePlaceUnderThePointerOrTheNextFromOutside
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/kvn_preload_drop_outside_test.sh $<TARGET_FILE:KVN>
    $<TARGET_FILE:kvn_xdnd_source>)
set_tests_properties(KvnPreloadTab.DroppedPicturesFillThePlaceUnderThePointerOrTheNextFromOutside
  PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)

# A clip's card driven from outside: the transport row (play button, speed,
# "Copy to Key Out") and the settings panel ("Open " in the file dialog,
# "Reload media", a wire of the Audio tab answered over OSC on 127.0.0.1),
# the output window read from the display. It drives the display's pointer
# and keyboard and reads the display: it runs alone, under openbox on a
# display of its own. Its steps wait up to a minute each for what they
# expect: on a heavily loaded machine it takes about a quarter of an hour.
add_test(NAME KvnClipPanels.TransportRowAndSettingsPanelDriveTheOutputFromOutside
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/kvn_clip_panels_outside_test.sh $<TARGET_FILE:KVN>
    $<TARGET_FILE:kvn_xdnd_source>)
set_tests_properties(KvnClipPanels.TransportRowAndSettingsPanelDriveTheOutputFromOutside PROPERTIES TIMEOUT 1200 RUN_SERIAL TRUE)

# The Tracks and Layers panels driven with xdotool on a display of its own
# under openbox: the cells, hover, the fader, the layer view's drag, a card
# dropped on a free row and "Delete layer", read back from the output
# window and the panels (OSC replies on 127.0.0.1). It waits for each step
# as long as a loaded machine needs; it runs alone.
add_test(NAME KvnTracksLayersPanels.CellsViewAndLayerListDriveTheOutputFromOutside
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/kvn_tracks_layers_outside_test.sh $<TARGET_FILE:KVN>
    $<TARGET_FILE:kvn_xdnd_source>)
set_tests_properties(KvnTracksLayersPanels.CellsViewAndLayerListDriveTheOutputFromOutside PROPERTIES TIMEOUT 600 RUN_SERIAL TRUE)

# The virtual camera from outside: KVN plays the demo's movie with its camera
# on, and camfeed's raw frames read by ffmpeg give a frame of it, upright;
# with a mapping loaded they give the composed picture while the Capture
# menu's "Record before keystone" is ticked and the mapped output window
# once it is unticked (xdotool). It uses the camera's one frame block and
# drives the display's pointer: it runs alone.
add_dependencies(${target} camfeed)
add_test(NAME KvnCamera.CamfeedGivesTheMovieUprightAndFollowsRecordBeforeKeystoneFromOutside
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/kvn_camera_mainroad_outside_test.sh $<TARGET_FILE:KVN>
    ${PROJECT_SOURCE_DIR} $<TARGET_FILE:camfeed>)
set_tests_properties(KvnCamera.CamfeedGivesTheMovieUprightAndFollowsRecordBeforeKeystoneFromOutside PROPERTIES TIMEOUT 240 RUN_SERIAL TRUE
  RESOURCE_LOCK kvn_camera_block)

# A subtitle in patch 1 and a PDF in patch 2, played and changed over OSC on
# 127.0.0.1: the output window shows the grey text at the bottom centre,
# "settext" changes it, and the PDF's pages follow as pdftoppm draws them.
# It reads the display: it runs alone.
add_test(NAME KvnTextPdf.SubtitleAndPagesShowFromOutside
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/kvn_text_pdf_outside_test.sh $<TARGET_FILE:KVN>
    ${PROJECT_SOURCE_DIR})
set_tests_properties(KvnTextPdf.SubtitleAndPagesShowFromOutside PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)

# Movie sound from outside: KVN plays a movie with a tone on its left
# channel into a JACK dummy server of the test's own; jack_rec hears the
# tone on output 0 and silence on output 1. It reads the display: it runs
# alone.
add_test(NAME KvnAudio.MovieToneHeardOnTheLeftOutputOnly
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/kvn_audio_outside_test.sh $<TARGET_FILE:KVN> ${PROJECT_SOURCE_DIR})
set_tests_properties(KvnAudio.MovieToneHeardOnTheLeftOutputOnly PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)

# The audio analyzer from outside: KVN plays a click track into a JACK
# dummy server of the test's own; the band slider under the clicks answers
# "info" well above the other, the beat phase runs at soundstretch's tempo,
# a right-click on the graph makes a third slider and the saved show's
# analyzer file lists three. It drives the display's pointer: it runs alone.
add_test(NAME KvnAudioAnalyzer.ClickTrackDrivesSlidersAndBeatFromOutside
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/kvn_audio_analyzer_outside_test.sh $<TARGET_FILE:KVN> ${PROJECT_SOURCE_DIR})
set_tests_properties(KvnAudioAnalyzer.ClickTrackDrivesSlidersAndBeatFromOutside PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)

# The Playlist tab driven with xdotool: the cell menu's Input/Output entry
# turns the empty cell into an IO Command cell, and Rehearsal Mode turns red.
# It drives the display's pointer and reads the display: it runs alone.
add_test(NAME KvnPlaylistTab.CellMenuMakesAnIoCommandCellAndRehearsalModeTurnsRedFromOutside
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/kvn_playlist_outside_test.sh $<TARGET_FILE:KVN>)
set_tests_properties(KvnPlaylistTab.CellMenuMakesAnIoCommandCellAndRehearsalModeTurnsRedFromOutside
  PROPERTIES TIMEOUT 240 RUN_SERIAL TRUE)

# The cell menu's "Import .srt Subtitle File" driven with xdotool through the
# real file dialog: the grid shows the subtitles' Clip Trigger and Auto Step
# cells. It drives the display's pointer and reads the display: it runs alone.
add_test(NAME KvnPlaylistTab.SrtImportFillsTheGridFromOutside
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/kvn_playlist_srt_outside_test.sh $<TARGET_FILE:KVN>)
set_tests_properties(KvnPlaylistTab.SrtImportFillsTheGridFromOutside PROPERTIES TIMEOUT 240 RUN_SERIAL TRUE)

# The cue grid reshaped with xdotool on a show's grid of Clip Trigger cells:
# click, Shift-click, Delete, a Shift drag copying a cell, a drop past the
# last column refused with the "Message" box; Ctrl+S saves what is left. It
# drives the display's pointer and keys: it runs alone.
add_test(NAME KvnPlaylistTab.GridGesturesDeleteCopyAndRefuseADropPastTheEdgeFromOutside
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/kvn_playlist_grid_outside_test.sh $<TARGET_FILE:KVN>
    ${PROJECT_SOURCE_DIR})
set_tests_properties(KvnPlaylistTab.GridGesturesDeleteCopyAndRefuseADropPastTheEdgeFromOutside
  PROPERTIES TIMEOUT 240 RUN_SERIAL TRUE)

# Recording from outside under openbox on a display of its own: Ctrl+Shift+A,
# a file name typed into the file dialog, "Video Compression" confirmed,
# Ctrl+Shift+B; ffprobe and ffmpeg read the file back against the output
# window. It drives that display's keyboard: it runs alone.
add_test(NAME KvnRecording.BeginAndEndCapturingWriteTheCameraSizeAtTheFrameRateFromOutside
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/kvn_recording_outside_test.sh $<TARGET_FILE:KVN> ${PROJECT_SOURCE_DIR})
set_tests_properties(KvnRecording.BeginAndEndCapturingWriteTheCameraSizeAtTheFrameRateFromOutside
  PROPERTIES TIMEOUT 240 RUN_SERIAL TRUE)

# A show's route between two tracks followed over OSC, its Wire window
# opened from the track's route handle and its Range dragged, and a key of
# the Trigger panel's MIDI picture clicked under openbox driving the track
# its mapping line names. It drives the display's pointer: it runs alone.
add_test(NAME KvnOutside.RoutesFollowAndTriggerKeysDriveTheirLines
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/kvn_routes_trigger_outside_test.sh $<TARGET_FILE:KVN>)
set_tests_properties(KvnOutside.RoutesFollowAndTriggerKeysDriveTheirLines PROPERTIES TIMEOUT 420 RUN_SERIAL TRUE)
