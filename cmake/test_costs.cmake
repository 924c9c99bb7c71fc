# About how many seconds each longer page and desktop test takes (8 cores, 4 tests at a time).
# CTest runs the costliest first where it has no times of its own yet, as in a fresh build: a
# long test that started last would run on alone at the end. Included by each folder that
# registers such tests, since a test's properties are set where it is added.
set(qiv_test_costs
  web_store_chromium 182
  web_store_webkit 144
  web_week_view_chromium 101
  web_period_steps_chromium 90
  web_backup_import_chromium 79
  web_period_steps_webkit 76
  web_month_view_chromium 69
  web_page_frame_webkit 67
  web_week_view_webkit 62
  web_day_commands_chromium 62
  web_month_view_webkit 59
  web_task_menu_webkit 57
  web_page_frame_chromium 57
  web_undo_webkit 56
  web_backup_import_webkit 55
  web_year_view_webkit 55
  web_year_view_chromium 53
  web_recurrence_chromium 53
  web_drag_drop_chromium 51
  web_recurrence_webkit 51
  web_task_menu_chromium 51
  desktop_terminal_make-run 60
  desktop_terminal_kill-session 50
  desktop_terminal_kill-pane 50
  desktop_terminal_logout 50
  desktop_window 48
  web_style_chromium 48
  web_undo_chromium 46
  desktop_backup 45
  desktop_no_update_request 43
  desktop_window_with_arguments 42
  desktop_window_manager_restart 40
  desktop_window_state_edges 40
  web_keyboard_chromium 38
  web_keyboard_webkit 37
  web_drag_drop_webkit 35
  web_backup_export_webkit 34
  desktop_page_limits 33
  web_multiple_click_webkit 29
  web_view-gallery_webkit 29
  web_day_commands_webkit 29
  web_style_webkit 29
  desktop_window_state 29
  web_backup_export_chromium 28
  web_smoke_webkit 28
  desktop_multiple_click 24
  web_smoke_chromium 24
  web_pointer_input_chromium 23
  web_multiple_click_chromium 23
  web_pointer_input_webkit 22
  web_day_list_webkit 22
  web_day_list_chromium 22
  desktop_close_wm-close 22
  web_style-gallery_chromium 21
  desktop_close_close-box 20
  desktop_close_alt-f4 20
  desktop_close_sigterm 20
  desktop_close_sighup 20
  desktop_close_sigint 20
  desktop_close_group-sighup 20
  desktop_close_group-sigint 20
  desktop_close_ignored-group-sighup 20
  desktop_close_ignored-group-sigint 20
  desktop_unanswered_page_close 15
  desktop_unanswered_page_second-signal 15
  web_style-gallery_webkit 18
  desktop_persistence 18
  web_view-gallery_chromium 18
  desktop_dialog 17
  web_theme_webkit 17
  web_theme_chromium 16
  web_link_opener_chromium 16
  desktop_dialog_without_gpu 15
  web_link_opener_webkit 15
  desktop_two_monitors 13
  desktop_command_channel 12
  desktop_link_opener 10
  desktop_terminal_session-sigterm 10
  desktop_terminal_ctrl-c 10
  desktop_terminal_background 10
  desktop_terminal_nohup 10
  desktop_terminal_setsid 10
)
while(qiv_test_costs)
  list(POP_FRONT qiv_test_costs name seconds)
  if(TEST ${name})
    set_tests_properties(${name} PROPERTIES COST ${seconds})
  endif()
endwhile()
