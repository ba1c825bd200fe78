// A plain run postponed at its front end's request: the extension "postponeRequest" names a file
// whose existence asks for it, as it asks a shard. The file is looked for every 32 shoes and at most
// every 0.1 s (the first shoe included); once it is there the run is saved as the P key saves it, into its own postponed
// file when it was resumed and otherwise into the first free POSTPONE.nnn (001 to 999) of its
// postpone directory, and the program ends with the status of a postponement. Nothing is drawn or
// asked. A save that fails leaves its reasons in the request file, one a line, for the front end,
// and the run plays on to its end without asking again.
#pragma once

// Reads the extension; called once before the round loop.
void StartPostponeRequests();
// At every new shoe of a plain run.
void PollPostponeRequest();
