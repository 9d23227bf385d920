/* A plain C host: loads libQuorvel.so with dlopen and calls StartFrm with arguments
   that must end in a status, never in a crash or a window. */
#include "Quorvel.h"

#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* Loads the library named by the first argument, looks up StartFrm and calls it with a warehouse
   string and a connection string, comparing each returned status with a constant from Quorvel.h.
   The cases run in a fixed order because they share the process environment. First the display
   variables are cleared or pointed at nothing, so the call must report no display. Then the
   offscreen platform is set, so that the argument and connection checks can be reached. Each
   mismatch is printed and counted, and the exit code is 0 only when there were none: 2 means no
   library path, and 1 means a load, lookup or setup failure or any mismatch. */
typedef int (*StartFrmFn)(const char *, const char *);
typedef void (*StartFrmNoResultFn)(const char *, const char *);

static int failures = 0;

/* Records a mismatch instead of stopping, so every case runs and all wrong statuses are printed in
   one run. */
static void expect(const char *what, int status, int expected)
{
    if (status != expected) {
        fprintf(stderr, "%s: status %d, expected %d\n", what, status, expected);
        ++failures;
    }
}

int main(int argc, char **argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: %s libQuorvel.so\n", argv[0]);
        return 2;
    }
    /* RTLD_NOW resolves every symbol at load time, so an unresolved dependency is reported here
       through dlerror rather than at the first call. */
    void *library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    StartFrmFn start = (StartFrmFn)dlsym(library, "StartFrm");
    if (!start) {
        fprintf(stderr, "%s\n", dlerror());
        return 1;
    }

    /* Before any application exists: with nothing to show a window on. */
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("QT_QPA_PLATFORM");
    /* With DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM all unset, the database file does not
       exist, yet the expected status is QUORVEL_NO_DISPLAY, so the display check must come before
       the connection is tried. */
    expect("no display", start("1", "Provider=SQLite;Data Source=/nonexistent/mtqa_2k.db;"), QUORVEL_NO_DISPLAY);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    expect("xcb without DISPLAY", start("1", "Provider=SQLite;Data Source=/nonexistent/mtqa_2k.db;"),
           QUORVEL_NO_DISPLAY);
    setenv("QT_QPA_PLATFORM", "nosuchplatform", 1);
    expect("a platform that is not there", start("1", "Provider=SQLite;Data Source=/nonexistent/mtqa_2k.db;"),
           QUORVEL_NO_DISPLAY);
    unsetenv("QT_QPA_PLATFORM");
    /* An X display number that no server is expected to listen on must also end in
       QUORVEL_NO_DISPLAY rather than a hang or an abort. */
    setenv("DISPLAY", ":9999", 1);
    expect("a display nobody serves", start("1", "Provider=SQLite;Data Source=/nonexistent/mtqa_2k.db;"),
           QUORVEL_NO_DISPLAY);
    unsetenv("DISPLAY");

    /* The offscreen platform needs no display, so from here on statuses come from the argument and
       connection checks. */
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    expect("null arguments", start(NULL, NULL), QUORVEL_BAD_ARGUMENTS);
    expect("null warehouse", start(NULL, "Provider=SQLite;Data Source=/nonexistent/mtqa_2k.db;"),
           QUORVEL_BAD_ARGUMENTS);
    expect("warehouse not a number", start("abc", "Provider=SQLite;Data Source=x.db"), QUORVEL_BAD_ARGUMENTS);
    expect("pair without =", start("1", "Provider=SQLite;Data Source"), QUORVEL_BAD_ARGUMENTS);
    expect("open quote", start("1", "Provider=SQLite;Data Source=\"x.db"), QUORVEL_BAD_ARGUMENTS);

    /* A null warehouse is a bad argument, but a null connection string with a valid warehouse
       counts as no connection. */
    expect("null connection string", start("1", NULL), QUORVEL_NO_CONNECTION);
    expect("unknown provider", start("1", "Provider=SQLOLEDB.1;Data Source=server;Initial Catalog=mtqa_2k"),
           QUORVEL_NO_CONNECTION);
    expect("missing file", start("1", "Provider=SQLite;Data Source=/nonexistent/mtqa_2k.db;"),
           QUORVEL_NO_CONNECTION);
    expect("bad port", start("1", "Provider=PostgreSQL;Data Source=127.0.0.1,port;Initial Catalog=mtqa_2k"),
           QUORVEL_NO_CONNECTION);
    expect("no server", start("1", "Provider=PostgreSQL;Data Source=127.0.0.1,1;User ID=nobody;Initial Catalog=mtqa_2k"),
           QUORVEL_NO_CONNECTION);

    /* Files that SQLite opens but that are no database of the program. */
    {
        /* mkstemp rewrites the six X characters in place, so both arrays must be writable; they
           start from the same template yet receive distinct names. */
        char text[] = "/tmp/quorvel_chost_XXXXXX";
        char empty[] = "/tmp/quorvel_chost_XXXXXX";
        int textFd = mkstemp(text);
        int emptyFd = mkstemp(empty);
        const char *line = "root:x:0:0:root:/root:/bin/sh\n";
        char connection[256];
        /* A short write also counts as failure, since the text file must hold the whole line. */
        if (textFd < 0 || emptyFd < 0 || write(textFd, line, strlen(line)) != (ssize_t)strlen(line)) {
            fprintf(stderr, "cannot make the files\n");
            return 1;
        }
        close(textFd);
        close(emptyFd);
        snprintf(connection, sizeof connection, "Provider=SQLite;Data Source=%s;", text);
        /* SQLite can open both files, yet each must be refused with QUORVEL_NO_CONNECTION. */
        expect("a text file", start("1", connection), QUORVEL_NO_CONNECTION);
        snprintf(connection, sizeof connection, "Provider=SQLite;Data Source=%s;", empty);
        expect("an empty file", start("1", connection), QUORVEL_NO_CONNECTION);
        unlink(text);
        unlink(empty);
    }

    /* A host that declares the function without a result. */
    StartFrmNoResultFn startNoResult = (StartFrmNoResultFn)dlsym(library, "StartFrm");
    /* The same symbol is called through a type without a result, and nothing is checked; the call
       only has to return for the run to reach dlclose. */
    startNoResult("1", "Provider=Other");

    dlclose(library);
    if (failures == 0)
        printf("all statuses as expected\n");
    return failures == 0 ? 0 : 1;
}
