// Copy-data codes a second start of the program sends to the running instance.
#pragma once

enum : unsigned long {
    CD_OPENFILE = 4040, // a recording to play, or a player word
    CD_COMMANDLINE = 4041,
    CD_AVSETTING = 4042,
};
