// Every text the driver writes, as the program writes it.
#pragma once

extern const char ProgramVersion[];  // the banner reads "Pennaro " and this

// Console route (direct screen output, not redirected).
const char MsgNotThisPlatform[] = "This utility is not for this platform!";
const char MsgSetVariableFail[] = "Set Varible Fail !!\n\r";
const char MsgSetVariableDone[] = "Set Varible Successfully !!\n\r";

// Standard output stream, one line each.
const char UsageLine1[] = "\nUsage: <Application Name>";
const char UsageLine2[] = "Usage: <Application Name> </C>";
const char UsageLine3[] = "Option :  /C    - For BIOS QT Aging";
const char MsgNoPath[] = "Could't get correct path!!";
const char MsgOtherModel[] = "The BIOS file does not support this model!!";
const char MsgVersionTooOld[] = "The version of BIOS does not support this function!!";
const char MsgFindingOffset[] = "Program is finding Offset...";
const char MsgNoPlaceOffset[] = "Could not find Place_Offset sturct !!";
const char MsgCopying[] = "Program is copying file, please wait...";

// Refusals that keep a bad command line or a bad file from being half done.
const char MsgProtectedMode[] =
    "The processor runs in protected mode (a memory manager or another V86 monitor "
    "is active). Start the computer in real mode without a memory manager and try again.";
const char MsgA20Off[] =
    "The A20 gate could not be switched on (keyboard controller, port 92h and BIOS tried): memory above 1 MB "
    "cannot be reached!!";
const char MsgTooManyArguments[] = "Too many arguments: at most 16 options are accepted!!";
const char MsgPathTooLong[] = "The program path is longer than 49 characters: move the program to a shorter path!!";
const char MsgBadImageName[] = "The image name in the Place_Offset struct is not a valid file name!!";
const char MsgRequestTooLong[] = "The request path is too long for the update request!!";
// printf format: the program's drive, the current drive, the program's drive.
const char MsgOtherDriveFormat[] =
    "The program lies on drive %c: but the current drive is %c:. Change to drive %c: and start the program "
    "again!!";
// printf format: the current drive, the boot drive, the boot drive.
const char MsgNotBootDriveFormat[] =
    "The current drive is %c: but the computer started from drive %c:, where the firmware looks for the "
    "update file. Copy the program to drive %c: and start it there!!";
const char MsgStoppedByBreak[] = "The run was stopped by Ctrl-Break: no update is scheduled!!";
const char MsgReadError[] = "Could not read the program file: the disk reported a read error!!";
const char MsgValueOutsideFile[] = "The image offset in the Place_Offset struct lies outside the program file!!";
const char MsgValueNotBehindRecord[] =
    "The image offset in the Place_Offset struct does not point behind the struct: the program file is damaged!!";
const char MsgCopyNoMemory[] = "Not enough memory to copy the program file!!";
const char MsgCopyCreateFailed[] = "Could not create the copy of the program file in the root directory!!";
const char MsgCopyReadFailed[] = "Could not read the program file while copying it!!";
const char MsgCopyWriteFailed[] = "Could not write the copy of the program file (disk full?)!!";
const char MsgCopyCloseFailed[] = "Could not complete the copy of the program file (disk full?)!!";
