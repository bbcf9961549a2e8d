/*
 * Kelvane.h: the keyboard device library's eight calls, for programs in C
 * and C++ that link against Kelvane.dll (libKelvane.dll.a for MinGW,
 * Kelvane.lib for Microsoft's linker) or load it themselves.
 *
 * Kelvane opens the first keyboard device interface of the system and
 * exchanges fixed-size packets with the POS keyboard's filter driver behind
 * it. One channel per process; the library keeps no settings and shows
 * nothing, except the one message box named at UnloadDriver.
 *
 * Every call and both callbacks use the Windows API calling convention
 * (__stdcall: the callee removes its arguments; on x64 there is only the one
 * convention). The DLL exports the calls under their 32-bit decorated names on
 * both architectures, "_LoadDriver@4" and so on, ordinals 1 to 8 in the order
 * BlockKBDInput, LoadDriver, LoadDriverEx, MonitorKBDInput, PrintDebugMsg,
 * ResetDevice, SendDataBytes, UnloadDriver; both import libraries bind the
 * plain names declared here to them. A program that uses GetProcAddress asks
 * for the decorated name and casts to the KelvanePfn... types below.
 *
 * Results are 1 for success and 0 for failure unless a call says otherwise.
 * Call the functions from one thread at a time. Only <stdint.h> is needed.
 */
#ifndef KELVANE_H
#define KELVANE_H

#include <stdint.h>

#if defined(_WIN32)
#define KELVANE_CALL __stdcall
#else
/* The library is Windows only; its portable core shares these types. */
#define KELVANE_CALL
#endif

/* Kelvane's own build defines KELVANE_API as empty: its .def file exports. */
#ifndef KELVANE_API
#if defined(_WIN32)
#define KELVANE_API __declspec(dllimport)
#else
#define KELVANE_API
#endif
#endif

/* The largest SendDataBytes length: the 400-byte packet less its 4-byte header. */
#define KELVANE_MAX_DATA_BYTES 396
/* The size of the buffer that KelvaneExCallback receives. */
#define KELVANE_EX_BUFFER_BYTES 616

#ifdef __cplusplus
extern "C" {
#endif

/*
 * Called once per byte that the driver returned to the input poll, in order:
 * byte holds the byte in its low 8 bits, reserved is 0. The result is not
 * used. Runs on the library's input poll thread, never on the caller's.
 */
typedef int32_t(KELVANE_CALL* KelvaneInputCallback)(int32_t byte, int32_t reserved);

/*
 * Called once per extended poll that returned data: buffer holds
 * KELVANE_EX_BUFFER_BYTES bytes, zero beyond what the driver returned, and is
 * valid only during the call; reserved is 0. The result is not used. Runs on
 * the library's extended poll thread.
 *
 * Both callbacks must return promptly: their thread polls every 20 ms, and
 * not while a callback runs. They must not call UnloadDriver, which would
 * wait for their own thread (3000 ms, then the message box it names).
 */
typedef int32_t(KELVANE_CALL* KelvaneExCallback)(uint8_t* buffer, int32_t reserved);

/*
 * Opens the first present keyboard device interface, sends it a reset and
 * starts the input poll thread, which hands every returned byte to
 * inputCallback (may be NULL: then the bytes are dropped).
 * 0 when already loaded (nothing changes, the first callback stays), when
 * no keyboard interface can be found or opened, or when the thread cannot
 * be started (the device is closed again).
 */
KELVANE_API int32_t KELVANE_CALL LoadDriver(KelvaneInputCallback inputCallback);

/*
 * LoadDriver, then also the extended poll thread, which hands its replies to
 * exCallback (may be NULL). 0 when LoadDriver gives 0, and when the library
 * was already loaded a running extended poll from then on delivers nothing;
 * 0 too when the extended poll thread cannot be started (then unloaded).
 */
KELVANE_API int32_t KELVANE_CALL LoadDriverEx(KelvaneInputCallback inputCallback, KelvaneExCallback exCallback);

/*
 * Stops the deliveries (a poll thread calls no callback once it has seen the
 * unload), then waits up to 3000 ms in all for the poll threads to end,
 * including a callback still running on them. When they have not ended by
 * then, it shows a message box "Error Code: <the system's last error>
 * (Ln: 125)" without an owner and goes on. Then it closes the device.
 * 0 when not loaded; else the system's result of closing the device handle
 * (nonzero on success). Call it before unloading the library: the library's
 * own unload does not stop the threads. The channel can be loaded again.
 */
KELVANE_API int32_t KELVANE_CALL UnloadDriver(void);

/*
 * The four requests below do not check whether the library is loaded:
 * without an open device they fail and return 0. A request the driver took
 * (also when the system reports the semaphore time-out, error 121) gives 1.
 */

/* Sends the reset request. */
KELVANE_API int32_t KELVANE_CALL ResetDevice(void);

/*
 * Sends length bytes of data (0 to KELVANE_MAX_DATA_BYTES) to the driver.
 * 0 without sending for a length out of range or for NULL data with a
 * length above 0.
 */
KELVANE_API int32_t KELVANE_CALL SendDataBytes(const uint8_t* data, int32_t length);

/* Blocks the keyboard's input (flag nonzero) or lets it through again (flag 0). */
KELVANE_API int32_t KELVANE_CALL BlockKBDInput(int32_t flag);

/* Switches the monitoring of the keyboard's input on (flag nonzero) or off (flag 0). */
KELVANE_API int32_t KELVANE_CALL MonitorKBDInput(int32_t flag);

/* Kept for programs that still call it: does nothing and returns 0. */
KELVANE_API int32_t KELVANE_CALL PrintDebugMsg(int32_t unused);

/* The calls' types, for programs that load the library with GetProcAddress. */
typedef int32_t(KELVANE_CALL* KelvanePfnLoadDriver)(KelvaneInputCallback inputCallback);
typedef int32_t(KELVANE_CALL* KelvanePfnLoadDriverEx)(KelvaneInputCallback inputCallback, KelvaneExCallback exCallback);
typedef int32_t(KELVANE_CALL* KelvanePfnUnloadDriver)(void);
typedef int32_t(KELVANE_CALL* KelvanePfnResetDevice)(void);
typedef int32_t(KELVANE_CALL* KelvanePfnSendDataBytes)(const uint8_t* data, int32_t length);
typedef int32_t(KELVANE_CALL* KelvanePfnBlockKBDInput)(int32_t flag);
typedef int32_t(KELVANE_CALL* KelvanePfnMonitorKBDInput)(int32_t flag);
typedef int32_t(KELVANE_CALL* KelvanePfnPrintDebugMsg)(int32_t unused);

#ifdef __cplusplus
}
#endif

#endif /* KELVANE_H */
