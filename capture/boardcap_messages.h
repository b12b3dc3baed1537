// Every text BOARDCAP writes. All of it goes to the standard output stream,
// so that a capture's summary can be kept in a file with ">".
#pragma once

const char CapBanner[] = "BOARDCAP v1.0: saves what the update program reads on this machine";
const char CapUsage1[] = "Usage: BOARDCAP [FOLDER]      e.g. BOARDCAP A:\\CAPTURE";
const char CapUsage2[] =
    "Writes the ROM area, the ACPI tables, bus 0's PCI configuration, the processor\n"
    "and the keyboard controller into FOLDER (default: the current folder; a missing\n"
    "folder is made, one level as MD makes it), with the board file BOARD.TOM that\n"
    "pcsim replays: pcsim --board FOLDER ...\n"
    "Only reads the hardware; writes nothing but its files in FOLDER.";
// The update program's own refusal under a V86 monitor, word for word.
const char CapProtectedMode[] =
    "The processor runs in protected mode (a memory manager or another V86 monitor "
    "is active). Start the computer in real mode without a memory manager and try again.";
const char CapFolderTooLong[] = "The folder name is longer than 50 characters: choose a shorter one!!";
const char CapNoMemory[] = "Not enough memory.";
const char CapBoardFileStays[] =
    "BOARD.TOM of an earlier capture cannot be removed from the folder (read-only?): nothing was written!!";
const char CapWriteFailed[] =
    "Could not write %s (disk full, write-protected, or no such folder?): the capture is incomplete, and "
    "its files were removed!!";
