/* The one entry point of libQuorvel.so, for hosts in C or C++. */
#ifndef QUORVEL_H
#define QUORVEL_H

#ifdef __cplusplus
extern "C" {
#endif

/* What StartFrm returns. */
#define QUORVEL_CLOSED 0          /* the window was shown and has been closed */
#define QUORVEL_BAD_ARGUMENTS 1   /* the warehouse id is not a number, or the connection string is not key=value pairs */
#define QUORVEL_NO_CONNECTION 2   /* the database named by the connection string cannot be opened, or is not the program's */
#define QUORVEL_NO_DISPLAY 3      /* no window can be shown: no display, or a host application without widgets */
#define QUORVEL_WRONG_THREAD 4    /* called from a thread other than the host's application thread */
#define QUORVEL_FAILED 5          /* anything else went wrong; nothing was written */

/* Shows the material import window for the warehouse ckid (decimal text) on the database
   of connStr, and returns when it is closed. Both texts are UTF-8, copied on entry; a null
   pointer is the empty text. Call it from the host's main thread. */
int StartFrm(const char *ckid, const char *connStr);

#ifdef __cplusplus
}
#endif

#endif
