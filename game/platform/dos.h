// DOS services on the emulated machine, as the DOS program's run-time library
// gave them on top of INT 21h:
//  - files: a 20-entry handle table of host streams on the game folder, with
//    the run time's error variables in the data segment kept up to date;
//  - memory: the memory-control-block chain below 640 KB, the program's own
//    start-up state, the break table and the run time's far heap with its
//    near-heap fallback, handing out exactly the addresses the DOS program
//    got, because the game stores and compares them.
#pragma once

#include <cstdint>

// --- error codes ---------------------------------------------------------------
constexpr uint16_t DOSERR_NOT_FOUND = 2, DOSERR_TOO_MANY = 4, DOSERR_ACCESS = 5,
                   DOSERR_BAD_HANDLE = 6, DOSERR_NO_MEMORY = 8, DOSERR_BAD_BLOCK = 9,
                   DOSERR_BAD_ACCESS_CODE = 12, DOSERR_SEEK = 25;

// --- files ---------------------------------------------------------------------
constexpr int DOS_HANDLES = 20;

// path: a zero-terminated host text (the game passes its DOS path).
uint16_t dos_open_file(const char* path, const char* mode, bool create, uint16_t* handle);
uint16_t dos_open(const char* path, uint16_t access, uint16_t* handle);
uint16_t dos_creat(const char* path, uint16_t attrib, uint16_t* handle);
// dst/src: far pointers into the image, or into video memory (A000-AFFF).
uint16_t dos_read(uint16_t handle, uint32_t dst, uint16_t count, uint16_t* done);
uint16_t dos_write(uint16_t handle, uint32_t src, uint16_t count, uint16_t* done);
uint16_t dos_close(uint16_t handle);
int16_t dos_remove(const char* path);
// DOS 3.3's commit (function 68h): the file's data goes to the disk, not
// only out of the stream's buffer. 0, or 6 for a bad handle, 5 on failure.
uint16_t dos_commit(uint16_t handle);
// DOS's rename (function 56h), except that an existing new name is
// replaced in one step, as the host's rename does. 0, 2 when the old name
// is not found, 5 when the host refuses.
uint16_t dos_rename(const char* old_path, const char* new_path);
void dos_getdrive(uint16_t* drive);
uint16_t lib_seek(uint16_t handle, int32_t offset);

// A byte of video memory at a 16-bit video offset, through the emulated
// card: the write mode and map mask apply to writes, the read mode to reads.
void dos_video_wr(uint16_t off, uint8_t v);
uint8_t dos_video_rd(uint16_t off);

// The handle table's state of a handle (0 free, 1 reserved, 2 open).
uint32_t dos_handle_state(uint16_t handle);
// Closes every stream and forgets the table (tests, exit).
void dos_files_reset();
// A seam for tests: called with "write", "commit", "close" or "rename"
// before that call does its work; true makes the call fail with code 5, as
// a full or failing disk would. Null (the default) never fails.
using dos_fault_fn = bool (*)(const char* op);
void dos_set_fault(dos_fault_fn fn);

// --- memory --------------------------------------------------------------------
void dos_init();
uint16_t dos_mem_resize(uint16_t block_seg, uint16_t paragraphs);
void mcb_split(uint16_t mcb, uint16_t keep);
void mcb_join_free(uint16_t mcb);

uint32_t crt_fmalloc(uint16_t count);
void crt_ffree(uint32_t fp);

// The run-time routines the far heap is built from, kept one for one.
// heap: header base (0 for far segments, the near heap's header offset in the
// data segment), seg: the segment to start in.
uint32_t heap_alloc_165b(uint16_t heap, uint16_t seg, uint16_t count);
// A new far segment for a request, or 0.
uint16_t heap_new_seg_15d2(uint16_t count);
// Grows a heap segment by inc bytes; false on failure. inc 0 only reports
// the break in *brk (and counts as failure).
bool heap_grow_1778(uint16_t heap, uint16_t seg, uint16_t inc, uint16_t* brk);
// Moves the break of a segment of the break table; the old break, or false.
bool brk_resize_182a(uint16_t seg, uint16_t inc, uint16_t* old_brk);

// Data-segment places the heap uses (also read by the pools and tests).
constexpr uint16_t NHEAP_HDR = 0x6496;
constexpr uint16_t HEAP_GROW_STEP = 0x64A6;
constexpr uint16_t BRK_TABLE = 0x62A2, BRK_LAST = 0x62F2;
constexpr uint16_t FHEAP_FIRST = 0x64A0, FHEAP_LAST = 0x64A2, FHEAP_ROVER = 0x64A4,
                   FHEAP_TOP = 0x64A8;
constexpr uint16_t PSP_SEG = 0x0FF0, FIRST_MCB = 0x0FEF;
