# Cross-builds ZORV.EXE, the real-mode DOS program:
#   cmake -S . -B build-dos -DCMAKE_TOOLCHAIN_FILE=platform/dos/toolchain.cmake
# Debian's clang writes 16-bit code (32-bit operands and addresses behind prefixes), GNU ld
# places it with the linker script, objcopy cuts the image and make_mz puts the MZ header on.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_ASM_COMPILER clang)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(ZORV_DOS ON CACHE BOOL "Build the DOS program instead of the host one" FORCE)

set(ZORV_DOS_TARGET i386-unknown-none-code16)
set(CMAKE_C_COMPILER_TARGET ${ZORV_DOS_TARGET})
set(CMAKE_CXX_COMPILER_TARGET ${ZORV_DOS_TARGET})
set(CMAKE_ASM_COMPILER_TARGET ${ZORV_DOS_TARGET})

execute_process(COMMAND clang -print-resource-dir OUTPUT_VARIABLE ZORV_CLANG_RESOURCE_DIR
                OUTPUT_STRIP_TRAILING_WHITESPACE)
set(ZORV_DOS_FLAGS "-march=i386 -ffreestanding -fno-pic -fno-asynchronous-unwind-tables \
-ffunction-sections -fdata-sections -nostdinc -isystem ${ZORV_CLANG_RESOURCE_DIR}/include \
-isystem ${CMAKE_CURRENT_LIST_DIR}/libc/include")
set(CMAKE_C_FLAGS_INIT "${ZORV_DOS_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "${ZORV_DOS_FLAGS} -nostdinc++ -fno-exceptions -fno-rtti -fno-threadsafe-statics")
set(CMAKE_ASM_FLAGS_INIT "-march=i386")
set(CMAKE_CXX_FLAGS_RELEASE_INIT "-Os")
set(CMAKE_C_FLAGS_RELEASE_INIT "-Os")
