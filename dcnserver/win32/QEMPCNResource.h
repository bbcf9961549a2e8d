// Resource, control and command ids of QEMPCN.exe.
#pragma once

#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101
#define IDD_QEMPCN_DIALOG 102
#define IDP_SOCKETS_INIT_FAILED 103
#define IDR_MAINFRAME 128
#define IDC_LOG 1000
#define IDC_ABOUT_TEXT 1001
#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

// System-menu command that opens the About box.
#define IDM_ABOUTBOX 0x0010
