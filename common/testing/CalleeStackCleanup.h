#pragma once
// x86 only: how a function leaves the stack, which tells its calling
// convention apart where a declaration cannot. A stdcall function (the Windows
// API's, and that of every callback the system or a library calls) takes its
// arguments off the stack itself; a cdecl one leaves them to the caller. Called
// through a pointer of the wrong kind, either shifts the caller's stack by the
// arguments' size, which may crash far away or not at all.
#include <cstdint>
#include <span>

#if defined(__i386__)

namespace korvel::testing {

// A pointer (to data or to a function) as the 32-bit argument it is on x86.
template <class T>
std::int32_t AsArgument(T* address) {
    return static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(address));
}

// Pushes `arguments` as a caller does (the last first), calls `function` and
// returns how many bytes of them the function took off the stack: 4 per
// argument for stdcall, 0 for cdecl. The stack is the caller's again after.
inline int ArgumentBytesTakenByCallee(const void* function, std::span<const std::int32_t> arguments) {
    const std::int32_t* values = arguments.data();
    const int count = static_cast<int>(arguments.size());
    int left = 0;
    // esi (kept by every callee) holds the stack pointer of before the pushes.
    asm volatile(
        "movl %[count], %%ecx\n\t"
        "movl %%esp, %%esi\n"
        "1:\n\t"
        "testl %%ecx, %%ecx\n\t"
        "jz 2f\n\t"
        "pushl -4(%[values],%%ecx,4)\n\t"
        "decl %%ecx\n\t"
        "jmp 1b\n"
        "2:\n\t"
        "call *%[function]\n\t"
        "movl %%esi, %[left]\n\t"
        "subl %%esp, %[left]\n\t"
        "movl %%esi, %%esp\n\t"
        : [left] "=r"(left)
        : [function] "r"(function), [values] "r"(values), [count] "m"(count)
        : "eax", "ecx", "edx", "esi", "memory", "cc");
    // `left`: the bytes still pushed, so the callee took the rest.
    return 4 * count - left;
}

}  // namespace korvel::testing

#endif
