/*
 * callvex.h - call control for the switch's Asterisk Manager Interface (AMI).
 *
 * The library keeps one long-lived AMI session (the "main connection") with the
 * switch, turns what the switch reports into event records that the client polls,
 * reports extension states and carries out call commands named by extension number.
 *
 * Kept whole: one header on purpose, longer than a reader holds at once: it is the whole
 * interface a client includes, records and functions together with their examples, and it is
 * read by section (the dashed headings below), not from top to bottom.
 *
 * Conventions used by every function below
 * ----------------------------------------
 * - Texts are 8-bit, NUL-terminated strings. Integers are 32-bit signed.
 * - Results are return codes: 0 success, -1 failure, CALLVEX_ERR_TIMEOUT (-6) when the
 *   switch did not answer a command in time (the recording commands also use -2 to -5).
 *   Callvex_GetLastFailure tells why the calling thread's last call failed (kind, the
 *   switch's own words, the system's error). Nothing is ever shown to a user; failures of
 *   Callvex_Init are also written to "trace.log" in the process's current folder.
 * - Ownership: every PbxEvent with its data buffer, and every list returned by
 *   Callvex_GetExtensionsStatus, is allocated by the library and belongs to the
 *   client once returned. Give each back with Callvex_FreePbxEvent / Callvex_Free,
 *   never with the client's own free(): the library's allocator may differ from
 *   the client's (a different C run-time on Windows). Everything the client passes
 *   in (CallvexLoginInfo, argument strings) stays the client's; the library copies
 *   what it keeps.
 * - Threads: every function may be called from any client thread, also while
 *   another client thread is inside the library. The library runs threads of its
 *   own (connection, reader, keepalive, dispatch, and up to four lookup threads
 *   while lookups run) from Callvex_Init until Callvex_End or the library is unloaded;
 *   each session of Callvex_Open has its own until Callvex_Close. The library never
 *   calls into the client.
 * - Extension arguments name a call in progress: the library looks up the channel
 *   of the call in which that extension is a party, from the calls the switch has
 *   reported on the main connection. An extension in no known call makes the
 *   command return -1 without sending anything (CALLVEX_FAIL_NO_CALL).
 *
 * Switches: Asterisk 11 (manager interface 1.x, chan_sip), Asterisk 12 to 20 (2.0 to 9.x,
 * chan_sip or PJSIP phones) and Asterisk 21 and 22 (10.x and 11.x, PJSIP only: chan_sip is
 * gone), with MeetMe or ConfBridge conferences. The generation is recognised from the
 * switch's greeting, else from the first events it sends; nothing to configure. For the
 * same calls the client gets the same records on every one:
 * - EV_CALL_DIAL: one per dial attempt of a channel (11: "Dial" Begin; 12+: "DialBegin" with
 *   a calling channel). The first leg of an Originate dials from no channel and gives none.
 * - EV_CALL_LINK kind 1: two real (non-Local) parties joined, caller first (11: "Bridge";
 *   12+: the second channel entering a bridge, the one that dialled the other first; calls
 *   learnt from the channel listing: the one the call's linked id names, else the older
 *   unique id, seconds then sequence compared as numbers).
 *   Local channel pairs are followed to the real parties on both. A link is a call between
 *   two parties only: a conference room links nobody (ConfBridge rooms on 12+, whose bridge
 *   the conference application makes; MeetMe rooms report no bridge at all); its members
 *   show as EV_CALL_DIAL and EV_EXTEN_STATUS (in use), and EV_CALL_CDR when they leave.
 *   A basic bridge that takes a third channel links only its first two.
 *   Kind 0: a party of the call hung up.
 * - Kinds 2/3: music on hold started/stopped on a linked call (11: "MusicOnHold";
 *   12+: "MusicOnHoldStart"/"MusicOnHoldStop").
 * - Kinds 4/5: parked, parking ended (12+: picked up or timed out). A parked party that
 *   hangs up ends with kind 0 on both.
 * - EV_EXTEN_STATUS, EV_CALL_CDR, EV_PBX_RELOAD: the same keys on both (Asterisk 11 writes
 *   one more CDR, for the Parked/ channel of a parked call; 12+ reports a reload of the
 *   manager only for "module reload manager").
 * - After every reconnection the library lists the switch's channels again: a call that
 *   ended while the library was disconnected gets kind 0 and is forgotten (commands on its
 *   extensions then return -1); a call that began meanwhile gets kind 1.
 * - PJSIP phones: ExtensionStatusRecord.tech is "SIP" for a PJSIP device in the status
 *   list and in EV_EXTEN_STATUS alike ("SIP/IAX" with an IAX device beside it), so a client
 *   written for chan_sip phones sees the same values; the hint field keeps the switch's
 *   device string ("PJSIP/801"), which tells the two apart. Channels "PJSIP/801-..." are
 *   found by extension as "SIP/801-..." are. A PJSIP dial "number@endpoint" (a trunk) gives
 *   EV_CALL_DIAL (caller, number, "Outbound") as chan_sip's "trunk/number" does;
 *   "endpoint/sip:user@host" (a call to an address) gives "user@host", "Internal", as
 *   chan_sip's "user@host".
 * - Conferences: the library asks right after every login of the main connection which
 *   application is loaded (ModuleCheck) and writes it to trace.log: MeetMe while app_meetme is loaded (its console
 *   commands, as always), ConfBridge when only app_confbridge is (the ConfbridgeKick action).
 * Console replies of both forms are read, so the commands give the same results on both.
 *
 * Refusals: every command reads the switch's reply to what it sent and returns -1 when
 * the switch refused it ("Response: Error"; Asterisk 11 refuses an unknown console command
 * with the text "No such command"; CALLVEX_FAIL_REFUSED with the switch's "Message:" text),
 * or CALLVEX_ERR_TIMEOUT when no reply came within 6 s. So "0" means the
 * switch accepted the command, not only that it was sent: an originate is accepted when
 * the switch has queued the call (it may still fail to connect), a hang-up when the
 * channel was hung up, a kick when the participant was removed.
 *
 * Blocking: commands marked "temporary connection" open a short AMI session of
 * their own (connect, login, one command, logoff) and block the calling thread for
 * as long as it lasts (typically well under a second; the recording commands add a
 * fixed 1 s wait; an unresponsive switch can make it last up to about a minute).
 * Commands on the main connection send and wait for the switch's reply (a round trip,
 * at most 6 s); the reply is read by the library's dispatch thread, so a command called
 * on that thread (from anything the library calls) would wait the 6 s and fail.
 *
 * Security: Callvex_Init logs in over plain TCP; where the switch offers the MD5 challenge
 * login (every Asterisk does) the secret itself is not sent, only a digest of it and a
 * one-time challenge; the rest of the session (events, numbers, commands) is readable on
 * the network. Callvex_InitWithOptions adds TLS (Asterisk's manager.conf "tlsenable",
 * usually port 5039) with the switch's certificate always checked, and a choice of login.
 * Every connection of the library, the main one and the temporary ones, uses the same
 * transport and login.
 *
 * Platforms: the declarations are plain C. On Windows the functions use the
 * __stdcall convention (CALLVEX_CALL) and are exported by their undecorated names
 * through the library's module-definition file; define CALLVEX_STATIC when linking
 * a static build. All records are packed (no padding between fields).
 */
#ifndef CALLVEX_H
#define CALLVEX_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#define CALLVEX_CALL __stdcall
#if defined(CALLVEX_STATIC)
#define CALLVEX_API
#elif defined(CALLVEX_BUILDING)
#define CALLVEX_API __declspec(dllexport)
#else
#define CALLVEX_API __declspec(dllimport)
#endif
#else
#define CALLVEX_CALL
#if defined(CALLVEX_BUILDING)
#define CALLVEX_API __attribute__((visibility("default")))
#else
#define CALLVEX_API
#endif
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---------------------------------------------------------------- events --- */

/* Event codes: the type field of PbxEvent (what each means on Asterisk 11 and 12-20: see
 * "Switches" at the top). */
enum {
    EV_CONNECT_SUCCESS = 1001,     /* text "Connect Success" (15): main connection logged in,
                                      also after every reconnection */
    EV_CONNECT_INTERRUPTED = 1002, /* text "Connect Interrupted" (19): main connection lost;
                                      the library reconnects by itself: 5 s later, then after
                                      10, 20 and then every 30 s until it is back */
    EV_PBX_RELOAD = 1003,          /* text "Reload" (6): the switch reloaded its configuration */
    EV_CONNECT_REFUSED = 1004,     /* text: the switch refused the login, e.g. "Login refused:
                                      Authentication failed" (the switch's words), or the library
                                      would not log in because the connection or login could not
                                      be made as safely as asked, e.g. "TLS connection refused:
                                      certificate refused: certificate has expired". Once per
                                      reason until a login succeeds. After a refused login the
                                      library tries no more (a wrong secret stays wrong, and
                                      guards such as fail2ban count every try) until the client
                                      calls Callvex_Init again; after a TLS refusal it goes on
                                      trying, never falling back to plain TCP or to sending the
                                      secret. */
    EV_EXTEN_STATUS = 2001,        /* ExtensionStatusRecord (92): an extension of context
                                      "default" changed state */
    EV_CALL_LINK = 2002,           /* CallLinkRecord (260): link, unlink, hold, park */
    EV_CALL_CDR = 2003,            /* CdrRecord (672): the switch wrote a call-detail record */
    EV_CALL_DIAL = 2004            /* DialRecord (80): an extension started dialling */
};

/* Extension states (the switch's own numbering). An EV_EXTEN_STATUS event carries the
 * switch's number unchanged, so sums such as 9 (in use and ringing) can occur there. */
enum {
    CALLVEX_STATE_IDLE = 0, /* also an unavailable analogue line, and an unavailable IAX
                               peer that answers the peer check */
    CALLVEX_STATE_INUSE = 1,
    CALLVEX_STATE_BUSY = 2,
    CALLVEX_STATE_UNAVAILABLE = 4,
    CALLVEX_STATE_RINGING = 8,
    CALLVEX_STATE_ONHOLD = 16
};

/* CallLinkRecord.kind values. */
enum {
    CALLVEX_LINK_ENDED = 0,      /* a party hung up */
    CALLVEX_LINK_LINKED = 1,     /* two parties were linked */
    CALLVEX_LINK_HOLD_START = 2, /* number1: the party concerned */
    CALLVEX_LINK_HOLD_END = 3,   /* number1: the party concerned */
    CALLVEX_LINK_PARKED = 4,     /* number1: the party concerned */
    CALLVEX_LINK_PARK_ENDED = 5  /* number1: the party concerned */
};

/* --------------------------------------------------------------- records --- */

#pragma pack(push, 1)

/* Filled by the client, read (and copied) by Callvex_Init. */
typedef struct CallvexLoginInfo {
    int32_t port;    /* TCP port of the switch's AMI, > 0 */
    char host[16];   /* the switch: IPv4 or IPv6 address, or host name (resolved at every
                        connection), non-empty, NUL-terminated within the 16 bytes */
    char user[16];   /* AMI user name, non-empty */
    char secret[64]; /* AMI secret, non-empty */
} CallvexLoginInfo;

/* One event, allocated by the library; free it with Callvex_FreePbxEvent.
 * data holds length + 1 bytes: the payload followed by one zero byte, so a text
 * payload is always NUL-terminated. data is NULL only when the library could not
 * allocate the payload (length still tells what it would have held). */
typedef struct PbxEvent {
    int32_t type;   /* EV_... */
    char* data;     /* text, or one of the records below */
    int32_t length; /* payload length in bytes, without the extra zero byte */
} PbxEvent;

/* Payload of EV_EXTEN_STATUS, and element of the Callvex_GetExtensionsStatus list. */
typedef struct ExtensionStatusRecord {
    char exten[16]; /* extension number */
    char tech[8];   /* "SIP", "IAX", "FXS" (analogue line), "SIP/IAX", or another name */
    char hint[64];  /* the switch's device string, e.g. "SIP/801" or "SIP/801&IAX2/801" */
    int32_t status; /* CALLVEX_STATE_... */
} ExtensionStatusRecord;

/* Payload of EV_CALL_LINK. */
typedef struct CallLinkRecord {
    int32_t kind;      /* CALLVEX_LINK_... */
    char number1[128]; /* caller number of the first party (the party concerned for 2..5) */
    char number2[128]; /* caller number of the second party; empty for kinds 2..5 */
} CallLinkRecord;

/* Payload of EV_CALL_CDR: the values of the switch's Cdr event, one per AMI key. */
typedef struct CdrRecord {
    char accountCode[32];         /* "AccountCode" */
    char source[32];              /* "Source" */
    char destination[32];         /* "Destination" */
    char channel[128];            /* "Channel" */
    char destinationChannel[128]; /* "DestinationChannel" */
    char startTime[64];           /* "StartTime" */
    char answerTime[64];          /* "AnswerTime" */
    char endTime[64];             /* "EndTime" */
    char duration[32];            /* "Duration" */
    char billableSeconds[32];     /* "BillableSeconds" */
    char disposition[32];         /* "Disposition" */
    char userField[32];           /* "UserField", or "Internal" when the switch sent it empty */
} CdrRecord;

/* Payload of EV_CALL_DIAL. */
typedef struct DialRecord {
    char caller[32]; /* calling extension number */
    char callee[32]; /* dialled number */
    char kind[16];   /* "Internal" or "Outbound" */
} DialRecord;

#pragma pack(pop)

/* How Callvex_InitWithOptions reaches the switch and logs in. Not packed: natural
 * alignment, four int32 then four pointers. Set every member you do not use to 0 / NULL
 * (e.g. with memset) and size to sizeof(CallvexOptions); later versions may grow the
 * record at its end and tell the versions apart by size. Read only during the call; the
 * library copies the texts. */
typedef struct CallvexOptions {
    int32_t size;           /* sizeof(CallvexOptions) */
    int32_t transport;      /* CALLVEX_TRANSPORT_TCP (0) or CALLVEX_TRANSPORT_TLS (1) */
    int32_t login;          /* CALLVEX_LOGIN_AUTO (0), _PLAIN (1) or _CHALLENGE (2) */
    int32_t reserved;       /* 0 */
    const char* caFile;     /* TLS: PEM file of the CA(s) that sign the switch's certificate;
                               NULL or "": the system's CA store */
    const char* serverName; /* TLS: the name the switch's certificate must carry (also sent as
                               the server name indication); NULL or "": the certificate must
                               carry the host as given instead: its IP address,
                               or its host name (then also sent as the server name) */
    const char* certFile;   /* TLS: client certificate (PEM, with its chain) when the switch
                               asks for one; NULL or "": none */
    const char* keyFile;    /* TLS: the client certificate's private key (PEM, unencrypted);
                               NULL or "": in certFile */
} CallvexOptions;

enum {
    CALLVEX_TRANSPORT_TCP = 0, /* plain TCP, as Callvex_Init */
    CALLVEX_TRANSPORT_TLS = 1  /* TLS 1.2 or later; the switch's certificate is always checked
                                  (chain up to caFile or the system store, validity dates, and
                                  serverName or the host address) */
};

enum {
    CALLVEX_LOGIN_AUTO = 0,     /* "Action: Challenge" (AuthType MD5) first; the MD5 key when the
                                   switch gives a challenge, else "Secret:" (as Callvex_Init) */
    CALLVEX_LOGIN_PLAIN = 1,    /* "Secret:" only (switches that answer the challenge wrongly) */
    CALLVEX_LOGIN_CHALLENGE = 2 /* the MD5 key only: a switch that gives no challenge is not
                                   logged in to (EV_CONNECT_REFUSED, trace.log) */
};

/* The record lengths and field offsets are part of the interface. */
#if defined(__cplusplus)
#define CALLVEX_STATIC_ASSERT(cond, name) static_assert(cond, #name)
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#define CALLVEX_STATIC_ASSERT(cond, name) _Static_assert(cond, #name)
#else
#define CALLVEX_STATIC_ASSERT(cond, name) typedef char callvex_assert_##name[(cond) ? 1 : -1]
#endif
CALLVEX_STATIC_ASSERT(sizeof(CallvexLoginInfo) == 100, login_info_size);
CALLVEX_STATIC_ASSERT(offsetof(CallvexLoginInfo, host) == 4, login_info_host);
CALLVEX_STATIC_ASSERT(offsetof(CallvexLoginInfo, user) == 20, login_info_user);
CALLVEX_STATIC_ASSERT(offsetof(CallvexLoginInfo, secret) == 36, login_info_secret);
CALLVEX_STATIC_ASSERT(sizeof(PbxEvent) == 8 + sizeof(char*), pbx_event_size);
CALLVEX_STATIC_ASSERT(offsetof(PbxEvent, data) == 4, pbx_event_data);
CALLVEX_STATIC_ASSERT(offsetof(PbxEvent, length) == 4 + sizeof(char*), pbx_event_length);
CALLVEX_STATIC_ASSERT(sizeof(ExtensionStatusRecord) == 92, exten_status_size);
CALLVEX_STATIC_ASSERT(offsetof(ExtensionStatusRecord, tech) == 16, exten_status_tech);
CALLVEX_STATIC_ASSERT(offsetof(ExtensionStatusRecord, hint) == 24, exten_status_hint);
CALLVEX_STATIC_ASSERT(offsetof(ExtensionStatusRecord, status) == 88, exten_status_status);
CALLVEX_STATIC_ASSERT(sizeof(CallLinkRecord) == 260, call_link_size);
CALLVEX_STATIC_ASSERT(offsetof(CallLinkRecord, number1) == 4, call_link_number1);
CALLVEX_STATIC_ASSERT(offsetof(CallLinkRecord, number2) == 132, call_link_number2);
CALLVEX_STATIC_ASSERT(sizeof(CdrRecord) == 672, cdr_size);
CALLVEX_STATIC_ASSERT(offsetof(CdrRecord, channel) == 96, cdr_channel);
CALLVEX_STATIC_ASSERT(offsetof(CdrRecord, destinationChannel) == 224, cdr_destination_channel);
CALLVEX_STATIC_ASSERT(offsetof(CdrRecord, startTime) == 352, cdr_start_time);
CALLVEX_STATIC_ASSERT(offsetof(CdrRecord, duration) == 544, cdr_duration);
CALLVEX_STATIC_ASSERT(offsetof(CdrRecord, userField) == 640, cdr_user_field);
CALLVEX_STATIC_ASSERT(sizeof(DialRecord) == 80, dial_size);
CALLVEX_STATIC_ASSERT(offsetof(CallvexOptions, caFile) == 16, options_ca_file);
CALLVEX_STATIC_ASSERT(sizeof(CallvexOptions) == 16 + 4 * sizeof(char*), options_size);
CALLVEX_STATIC_ASSERT(offsetof(DialRecord, callee) == 32, dial_callee);
CALLVEX_STATIC_ASSERT(offsetof(DialRecord, kind) == 64, dial_kind);

/* ------------------------------------------------------------- functions --- */

/* Starts the library: saves the login, starts the connection threads and waits up to
 * 10 s for the main connection to log in; then asks the switch for the calls already in
 * progress. Call it once per process.
 *   info: port > 0; host, user and secret non-empty (at most 15, 15 and 63 characters
 *         are used). A host that fills its 16 bytes without a NUL, or a name that does not
 *         resolve, is refused (CALLVEX_FAIL_ARGUMENT) without connecting. Read only during
 *         the call.
 * Returns 0 when the main connection is up, -1 otherwise (null or invalid info, socket
 * layer unavailable, login refused, connection refused, no login within 10 s); the reason:
 * Callvex_GetLastFailure, and trace.log. A refused connection is told at once; the library
 * goes on trying in the background (as after a time-out), and EV_CONNECT_SUCCESS tells the
 * client when the main connection comes up. A refused login is final: nothing is tried in
 * the background. Called again while the main connection is not up (after a refusal, or
 * still trying), it starts over with the login given; called while it is up, it changes
 * nothing and returns 0. Callvex_End ends the session altogether.
 * Example (a wrong secret, then the right one):
 *   if (Callvex_Init(&info) != 0) {
 *       CallvexFailure f = {sizeof f};
 *       if (Callvex_GetLastFailure(&f) == CALLVEX_FAIL_AUTH) {
 *           strcpy(info.secret, ask_secret_again(f.message));  // "Authentication failed"
 *           Callvex_Init(&info);
 *       }
 *   } */
CALLVEX_API int CALLVEX_CALL Callvex_Init(const CallvexLoginInfo* info);

/* Takes the oldest queued event off the queue, without waiting.
 * Returns a new PbxEvent owned by the client (free it with Callvex_FreePbxEvent), or
 * NULL when the queue is empty (or the record could not be allocated; the event then
 * stays queued). Events come in the order the switch reported them (see "Waiting for
 * events without polling" below for the one exception). */
CALLVEX_API PbxEvent* CALLVEX_CALL Callvex_GetPbxEvent(void);

/* Waiting for events without polling
 * ----------------------------------
 * Two ways, usable side by side and with Callvex_GetPbxEvent (they take from one queue):
 * - Callvex_WaitPbxEvent blocks the calling thread until an event can be taken.
 * - Callvex_GetPbxEventHandle gives a handle that is ready exactly while an event can be
 *   taken, for the client's own event loop (poll/epoll/select, asyncio's add_reader,
 *   WaitForSingleObject/WaitForMultipleObjects). It is level-triggered: it stays ready
 *   until the client has taken every event that can be taken, so a loop that wakes on it
 *   takes events (Callvex_GetPbxEvent) until NULL and waits again.
 * No thread of the library calls into the client, and nothing wakes a waiting client
 * while no event comes (an idle session costs a waiting client nothing).
 * Order: events come in the order the switch reported them, with one exception: a record
 * that needs a lookup on the switch first (an unavailable IAX extension's peer check, the
 * extension of a dialled analogue line) keeps its place while the lookup runs on a
 * temporary connection, and only the later records about the same extension or caller
 * number wait behind it; records about other extensions and the text events
 * (EV_CONNECT_..., EV_PBX_RELOAD) are delivered meanwhile. No record is dropped for a
 * failed lookup: an IAX extension without an answer keeps the switch's state, a dial
 * without an answer an empty callee.
 * Reconnection: the queue and the handle outlive any loss of the main connection; the
 * loss and the new login arrive as EV_CONNECT_INTERRUPTED and EV_CONNECT_SUCCESS in their
 * place among the other events, and events queued before the loss stay queued. */

/* Takes the oldest event, waiting for one when none is queued.
 *   timeoutMs: how long to wait in milliseconds; 0 does not wait (as Callvex_GetPbxEvent),
 *              a negative value waits without limit.
 * Returns a new PbxEvent owned by the client (free it with Callvex_FreePbxEvent), or NULL
 * when the time ran out (or the record could not be allocated; the event then stays
 * queued). Any number of client threads may wait at once; each event goes to one of them.
 * It may be called before Callvex_Init (it then waits for EV_CONNECT_SUCCESS). */
CALLVEX_API PbxEvent* CALLVEX_CALL Callvex_WaitPbxEvent(int32_t timeoutMs);

/* No handle could be made (Callvex_GetPbxEventHandle). */
#define CALLVEX_NO_HANDLE ((intptr_t)-1)

/* The handle that is ready while an event can be taken (see above).
 * Linux and other POSIX systems: a file descriptor, readable while an event can be
 *   taken. Windows: an event object HANDLE, signalled while an event can be taken.
 * The library owns the handle: the same one is returned on every call, from the first
 * call (also before Callvex_Init) until the library is unloaded. Only wait on it: do not
 * read from, write to, reset or close it (its state is the library's business).
 * Returns CALLVEX_NO_HANDLE when the platform gave no handle (out of descriptors). */
CALLVEX_API intptr_t CALLVEX_CALL Callvex_GetPbxEventHandle(void);

/* Frees an event returned by Callvex_GetPbxEvent and its data buffer.
 *   event: address of the client's pointer; the pointer is set to NULL.
 * Returns -1 when event is NULL, otherwise 0 (also when *event is already NULL). */
CALLVEX_API int CALLVEX_CALL Callvex_FreePbxEvent(PbxEvent** event);

/* Frees a block returned by the library (the Callvex_GetExtensionsStatus list).
 *   block: address of the client's pointer, e.g. (void**)&list; the pointer is set to NULL.
 * Returns 0 always; NULL addresses and NULL pointers are ignored. */
CALLVEX_API int CALLVEX_CALL Callvex_Free(void** block);

/* Asks the switch for the state of every extension of context "default" (temporary
 * connection). Set *list to NULL and *count to 0 before the call.
 *   list:  receives a block of *count records, newest-parsed line first (the reverse of
 *          the switch's listing order); free it with Callvex_Free.
 *   count: receives the number of records.
 * IAX extensions that are unavailable but answer the peer check are reported idle, as are
 * unavailable PJSIP endpoints with a reachable contact (PJSIPShowEndpoint; an endpoint with
 * no reachable contact stays unavailable), and unavailable analogue lines ("FXS").
 * Returns 0 always (Callvex_GetLastFailure still tells why a query failed). When the query
 * fails both outputs are left as they were; when it
 * succeeds with no extensions *count becomes 0 and *list is left as it was. */
CALLVEX_API int CALLVEX_CALL Callvex_GetExtensionsStatus(ExtensionStatusRecord** list, int32_t* count);

/* Calls number from extension caller (temporary connection to find the caller's
 * device, then main connection). An extension registered with two devices ("&") gets
 * one originate per device.
 *   caller: extension that places the call, non-empty.  number: number to dial.
 *   ip:     empty or NULL for a call through the caller's dial plan; otherwise the
 *           address of a SIP phone to call directly: the originate goes to context
 *           "dial-ip-call", extension number, with DIALIP=ip. The dial plan makes the
 *           call: with chan_sip Dial(SIP/${EXTEN}@${DIALIP}), with PJSIP
 *           Dial(PJSIP/<endpoint>/sip:${EXTEN}@${DIALIP}) through an endpoint kept for
 *           such calls (PJSIP dials no bare address); both give the same EV_CALL_DIAL.
 * Returns 0 when the switch accepted every originate, -1 otherwise. */
CALLVEX_API int CALLVEX_CALL Callvex_OriginateCall(const char* caller, const char* number, const char* ip);

/* Lets extension listener listen in on the call of extension exten (main connection).
 *   mode: 1 listen, 2 whisper, 3 barge; any other value fails.
 *   The dial plan's ChanSpy is handed the whole channel name of that call
 *   (SPYCHANNELPREFIX), so it listens to that call only, not to other calls of the device.
 * Returns 0 when the switch accepted it, -1 otherwise (also when exten is in no known call). */
CALLVEX_API int CALLVEX_CALL Callvex_SpyCall(const char* exten, const char* listener, int mode);

/* Transfers the call of extension exten to number destination (main connection).
 * Returns 0 when the switch accepted it, -1 otherwise. */
CALLVEX_API int CALLVEX_CALL Callvex_RedirectCall(const char* exten, const char* destination);

/* Plays the tones in digits on the channel of extension exten in its call (main
 * connection): one "PlayDTMF" action per digit, in order, each after the switch accepted the
 * one before (Asterisk 11 to 22).
 *   digits: "0"-"9", "*", "#", "A"-"D"; anything else fails before a tone is played.
 * Returns 0 when the switch accepted every digit; -1 when one was refused (the digits after
 * it are not sent), CALLVEX_ERR_TIMEOUT when the switch did not answer one. */
CALLVEX_API int CALLVEX_CALL Callvex_SendDTMF(const char* exten, const char* digits);

/* Hangs up the call of extension exten (main connection).
 * Returns 0 when the switch hung it up, -1 otherwise. */
CALLVEX_API int CALLVEX_CALL Callvex_HangupCall(const char* exten);

/* Starts recording the call of extension exten (temporary connection; waits 1 s for
 * the switch's reply).
 *   label:    text put into the file name, non-empty.
 *   fileName: client buffer of at least 128 bytes. On success it holds the recording's
 *             file name "auto-<time>-<exten>-<label>.wav"; after -2 to -5 it holds the
 *             full path the recording was asked for.
 * Returns 0 recording; -1 bad argument, no connection or exten in no known call;
 * -2 the action could not be sent; -3 no reply; -4 the switch knows no such channel;
 * -5 any other refusal. */
CALLVEX_API int CALLVEX_CALL Callvex_StartRecordCall(const char* exten, const char* label, char* fileName);

/* Stops recording the call of extension exten (temporary connection; waits 1 s).
 *   label: non-empty (not used otherwise).
 * Returns 0 stopped, or -1 to -5 as Callvex_StartRecordCall. */
CALLVEX_API int CALLVEX_CALL Callvex_StopRecordCall(const char* exten, const char* label);

/* Brings extension exten into conference room (main connection): an originate of
 * Local/<exten>@dial-auto-answer/n into context "conferences", extension room, with
 * MEETMEEXTENOPT set to "m" (listen only), "t" (talk only) or empty. With MeetMe the dial
 * plan passes it as MeetMe's options; with ConfBridge it picks a user profile, e.g.
 * "m" -> a profile with startmuted=yes, "t" -> a talking profile (ConfBridge cannot stop a
 * participant from hearing the room), empty -> the default user profile.
 *   mode: 2 listen only, 3 talk only, any other value a normal participant.
 * Returns 0 when the switch accepted the originate, -1 otherwise. */
CALLVEX_API int CALLVEX_CALL Callvex_JoinConference(const char* room, const char* exten, int mode);

/* Removes participant from conference room (main connection).
 *   participant: "all" for everyone; with MeetMe a MeetMe user number; with ConfBridge a
 *                channel name (with a "/"), or a caller number, whose channels the library
 *                finds in the room's participant list (ConfbridgeList, temporary
 *                connection): the extension given to Callvex_JoinConference.
 * Returns 0 when the switch removed the participant, -1 otherwise (no such room or
 * participant, no conference application, refused). */
CALLVEX_API int CALLVEX_CALL Callvex_KickConferenceParticipants(const char* room, const char* participant);

/* Removes every participant from conference room (main connection).
 * Returns 0 when the switch removed them, -1 otherwise (e.g. no such room). */
CALLVEX_API int CALLVEX_CALL Callvex_CloseConference(const char* room);

/* ------------------------------------------------- added after the fifteen --- */

/* Callvex_Init with a choice of transport and login (see CallvexOptions); everything else
 * as Callvex_Init, which it replaces: call one of the two (again after a refusal or
 * Callvex_End, with the same or another login).
 *   options: NULL for the defaults of Callvex_Init (plain TCP, CALLVEX_LOGIN_AUTO).
 * Returns 0 when the main connection is up, -1 otherwise. Beyond Callvex_Init's reasons:
 * invalid options ("invalid options" in trace.log), TLS asked for in a build without it
 * (the Windows build: "TLS is not available in this build"), or the TLS connection refused
 * (the reason in trace.log and as EV_CONNECT_REFUSED, then "AMIConn failed, Please Check
 * the TLS settings and the switch's certificate!"). A refused TLS connection is never
 * retried over plain TCP. */
CALLVEX_API int CALLVEX_CALL Callvex_InitWithOptions(const CallvexLoginInfo* info,
                                                     const CallvexOptions* options);

/* ------------------------------------------------------- why a call failed --- */

/* Return code of a command the switch did not answer within its limit (6 s on the main
 * connection). The recording commands keep their own -3 for "no reply". */
#define CALLVEX_ERR_TIMEOUT (-6)

/* CallvexFailure.kind: what made the calling thread's last call fail. */
enum {
    CALLVEX_FAIL_NONE = 0,     /* the last call did not fail */
    CALLVEX_FAIL_AUTH = 1,     /* the switch refused the login (user or secret) */
    CALLVEX_FAIL_NETWORK = 2,  /* no connection: refused port, unreachable host, connection
                                  lost, not connected (yet) */
    CALLVEX_FAIL_TIMEOUT = 3,  /* the switch did not answer within the limit */
    CALLVEX_FAIL_TLS = 4,      /* TLS could not be set up as asked (certificate, handshake,
                                  name), or a challenge login was required and not offered */
    CALLVEX_FAIL_REFUSED = 5,  /* the switch answered "Response: Error"; message holds its
                                  "Message:" text */
    CALLVEX_FAIL_ARGUMENT = 6, /* a bad argument: null or empty text, bad mode, unknown or
                                  closed session, a host name too long or not resolvable */
    CALLVEX_FAIL_NO_CALL = 7,  /* the extension is in no call the library knows of */
    CALLVEX_FAIL_UNAVAILABLE = 8 /* not possible here: TLS in a build without it, out of
                                    memory or descriptors */
};

/* The reason of a failure (Callvex_GetLastFailure). Not packed; the client sets size. */
typedef struct CallvexFailure {
    int32_t size;       /* set by the client: sizeof(CallvexFailure) */
    int32_t kind;       /* CALLVEX_FAIL_... */
    int32_t code;       /* what the failed function returned (e.g. -1, CALLVEX_ERR_TIMEOUT) */
    int32_t osError;    /* errno (POSIX) or WSAGetLastError() (Windows) behind a network or
                           TLS failure; 0 when none */
    char function[48];  /* the exported function that failed, e.g. "Callvex_HangupCall" */
    char message[256];  /* CALLVEX_FAIL_REFUSED / _AUTH: the switch's "Message:" text, e.g.
                           "Extension does not exist."; else empty */
    char text[256];     /* what went wrong in English, e.g. "connect to 10.0.0.5:5038:
                           Connection refused" */
} CallvexFailure;
CALLVEX_STATIC_ASSERT(sizeof(CallvexFailure) == 576, failure_size);

/* The failure of the calling thread's last call into the library (any function but this
 * one; each call clears it first, so after a success kind is CALLVEX_FAIL_NONE). Kept per
 * thread: another thread's calls never change it. The same on Windows.
 *   failure: filled in; its size member must be at least sizeof(CallvexFailure).
 * Returns failure->kind, or -1 when failure is NULL or its size too small.
 * Example:
 *   if (Callvex_OriginateCall("801", "12345", NULL) != 0) {
 *       CallvexFailure f = {sizeof f};
 *       Callvex_GetLastFailure(&f);
 *       printf("%s: %s\n", f.function, f.message[0] ? f.message : f.text);
 *       // "Callvex_OriginateCall: Extension does not exist."
 *   } */
CALLVEX_API int CALLVEX_CALL Callvex_GetLastFailure(CallvexFailure* failure);

/* Ends the session of Callvex_Init / Callvex_InitWithOptions: logs off, stops every thread
 * of it, closes its connections and empties its event queue (queued events are freed).
 * Callvex_Init may then be called again in the same process, with the same or other
 * login. The event handle stays the same. Returns 0 (also when nothing was started).
 * Example (other credentials in the same process):
 *   Callvex_End();
 *   strcpy(info.user, "ops"); strcpy(info.secret, "n3w");
 *   Callvex_Init(&info); */
CALLVEX_API int CALLVEX_CALL Callvex_End(void);

/* --------------------------------------------------- several switches at once --- */

/* A session with one switch: its own main connection, threads, event queue and handle,
 * call list and saved login. Opaque; the value is never a valid address. */
typedef struct CallvexSession CallvexSession;

/* Opens a session with a switch: logs in (waiting up to 10 s) and asks for the calls in
 * progress, as Callvex_InitWithOptions does for the default session.
 *   info, options: as Callvex_InitWithOptions (options may be NULL).
 * Returns the session, or NULL when it could not log in (the reason: Callvex_GetLastFailure;
 * nothing of the attempt is left running). An open session reconnects by itself after a
 * loss of the connection; a refused login ends its attempts (EV_CONNECT_REFUSED) until
 * it is closed. Any number of sessions may be open at once, with one switch or several.
 * Example (two sites):
 *   CallvexSession* east = Callvex_Open(&eastInfo, NULL);
 *   CallvexSession* west = Callvex_Open(&westInfo, &tlsOptions);
 *   if (!east) { CallvexFailure f = {sizeof f}; Callvex_GetLastFailure(&f); ... } */
CALLVEX_API CallvexSession* CALLVEX_CALL Callvex_Open(const CallvexLoginInfo* info,
                                                    const CallvexOptions* options);

/* Closes a session from Callvex_Open: logs off, stops its threads, frees its queued events
 * and its handle. Waiters in Callvex_SessionWaitPbxEvent return NULL. The session value is
 * not valid afterwards (a later call with it fails with CALLVEX_FAIL_ARGUMENT).
 * Returns 0, or -1 for an unknown session or the default session (end that with
 * Callvex_End).
 * Example: Callvex_Close(east); east = NULL; */
CALLVEX_API int CALLVEX_CALL Callvex_Close(CallvexSession* session);

/* The default session, on which the fifteen functions act (Callvex_Init starts it,
 * Callvex_End ends it). The same value for the life of the process; usable with every
 * Callvex_Session... function.
 * Example: Callvex_SessionSendAction(Callvex_DefaultSession(), "Action: Ping", 0, &reply); */
CALLVEX_API CallvexSession* CALLVEX_CALL Callvex_DefaultSession(void);

/* The fifteen functions' work on one session. Each behaves as its namesake without
 * "Session" (same arguments after session, same results); an unknown or closed session
 * gives NULL / -1 (CALLVEX_NO_HANDLE for the handle) and CALLVEX_FAIL_ARGUMENT. Events and
 * lists are freed with Callvex_FreePbxEvent / Callvex_Free as always.
 * Example (one loop for two switches, POSIX):
 *   struct pollfd p[2] = {{(int)Callvex_SessionGetPbxEventHandle(east), POLLIN},
 *                         {(int)Callvex_SessionGetPbxEventHandle(west), POLLIN}};
 *   poll(p, 2, -1);
 *   for (PbxEvent* e; (e = Callvex_SessionGetPbxEvent(east)) != NULL; Callvex_FreePbxEvent(&e))
 *       handle_east(e);
 *   Callvex_SessionHangupCall(west, "801"); */
CALLVEX_API PbxEvent* CALLVEX_CALL Callvex_SessionGetPbxEvent(CallvexSession* session);
CALLVEX_API PbxEvent* CALLVEX_CALL Callvex_SessionWaitPbxEvent(CallvexSession* session, int32_t timeoutMs);
CALLVEX_API intptr_t CALLVEX_CALL Callvex_SessionGetPbxEventHandle(CallvexSession* session);
CALLVEX_API int CALLVEX_CALL Callvex_SessionGetExtensionsStatus(CallvexSession* session,
                                                                ExtensionStatusRecord** list, int32_t* count);
CALLVEX_API int CALLVEX_CALL Callvex_SessionOriginateCall(CallvexSession* session, const char* caller,
                                                          const char* number, const char* ip);
CALLVEX_API int CALLVEX_CALL Callvex_SessionSpyCall(CallvexSession* session, const char* exten,
                                                    const char* listener, int mode);
CALLVEX_API int CALLVEX_CALL Callvex_SessionRedirectCall(CallvexSession* session, const char* exten,
                                                         const char* destination);
CALLVEX_API int CALLVEX_CALL Callvex_SessionSendDTMF(CallvexSession* session, const char* exten,
                                                     const char* digits);
CALLVEX_API int CALLVEX_CALL Callvex_SessionHangupCall(CallvexSession* session, const char* exten);
CALLVEX_API int CALLVEX_CALL Callvex_SessionStartRecordCall(CallvexSession* session, const char* exten,
                                                            const char* label, char* fileName);
CALLVEX_API int CALLVEX_CALL Callvex_SessionStopRecordCall(CallvexSession* session, const char* exten,
                                                           const char* label);
CALLVEX_API int CALLVEX_CALL Callvex_SessionJoinConference(CallvexSession* session, const char* room,
                                                           const char* exten, int mode);
CALLVEX_API int CALLVEX_CALL Callvex_SessionKickConferenceParticipants(CallvexSession* session,
                                                                       const char* room,
                                                                       const char* participant);
CALLVEX_API int CALLVEX_CALL Callvex_SessionCloseConference(CallvexSession* session, const char* room);

/* ---------------------------------------------------- any manager action --- */

/* Event code of a raw AMI event (Callvex_SessionSetRawEvents): data holds the event's lines
 * "Key: Value\r\n" in the switch's order, without the empty line that ended it. */
#define EV_AMI_EVENT 3001

/* Sends any manager action on the session's main connection and returns the switch's reply
 * with the events that answer it.
 *   action:    the action's lines "Key: Value", separated by "\n" or "\r\n", the first one
 *              "Action: <name>"; no empty line. An "ActionID:" line is added when missing.
 *   timeoutMs: how long to wait for the reply and the events of a list (> 0); 0 or less: 6 s.
 *   reply:     receives a NUL-terminated text owned by the client (free with Callvex_Free):
 *              the reply's lines, an empty line, then, when the reply starts a list
 *              ("EventList: start"), every event of the list up to and including its
 *              "...Complete" event, each followed by an empty line; all lines end in "\r\n".
 *              Set *reply to NULL before the call; it stays NULL when nothing arrived.
 * Returns 0 when the switch accepted the action ("Response: Success", "Follows" or
 * "Goodbye"), -1 when it refused it (the reply is still given; Callvex_GetLastFailure has
 * its Message: text) or the action could not be sent, CALLVEX_ERR_TIMEOUT when the reply or
 * the end of the list did not come in time (what came is given).
 * Example:
 *   char* reply = NULL;
 *   if (Callvex_SessionSendAction(east, "Action: PJSIPShowEndpoints", 5000, &reply) == 0)
 *       parse_blocks(reply);  // "Response: Success\r\n...\r\n\r\nEvent: EndpointList\r\n..."
 *   Callvex_Free((void**)&reply); */
CALLVEX_API int CALLVEX_CALL Callvex_SessionSendAction(CallvexSession* session, const char* action,
                                                       int32_t timeoutMs, char** reply);

/* Turns the raw event stream of a session on (on != 0) or off: while on, every event block
 * the switch sends on the main connection is also queued, in its place among the other
 * events, as EV_AMI_EVENT. Off at the start. Returns 0, or -1 for an unknown session.
 * Example:
 *   Callvex_SessionSetRawEvents(east, 1);
 *   PbxEvent* e = Callvex_SessionWaitPbxEvent(east, -1);
 *   if (e->type == EV_AMI_EVENT) puts(e->data);  // "Event: Newchannel\r\nPrivilege: ...\r\n"
 *   Callvex_FreePbxEvent(&e); */
CALLVEX_API int CALLVEX_CALL Callvex_SessionSetRawEvents(CallvexSession* session, int32_t on);

/* ------------------------------------------------------ many events at once --- */

/* One event in the buffer of Callvex_SessionTakePbxEvents: this header, then length bytes of
 * data (the PbxEvent's data) and a zero byte; the next entry starts at the following multiple
 * of 8 bytes from the buffer's start. */
typedef struct CallvexEventEntry {
    int32_t type;   /* EV_... */
    int32_t length; /* bytes of data after the header (0: none) */
} CallvexEventEntry;

/* Takes the session's events as Callvex_SessionGetPbxEvent would, oldest first, as many as fit
 * in capacity bytes of buffer, in one call: for clients where a call costs more than copying
 * (interpreters). Returns how many were taken, or -1 for an unknown session, a NULL buffer or
 * used, or a negative capacity. *used receives the bytes written; when the oldest event alone
 * needs more than capacity, nothing is taken and *used is the capacity it needs; 0 and 0 when
 * no event is waiting. The handle is ready again exactly when more events wait.
 * Example:
 *   static char buf[65536];
 *   int32_t used = 0;
 *   int n = Callvex_SessionTakePbxEvents(east, buf, sizeof buf, &used);
 *   for (int32_t at = 0; n > 0; --n) {
 *       const CallvexEventEntry* e = (const CallvexEventEntry*)(buf + at);
 *       handle_east(e->type, (const char*)(e + 1), e->length);
 *       at += (int32_t)((sizeof *e + e->length + 1 + 7) & ~7u);
 *   } */
CALLVEX_API int CALLVEX_CALL Callvex_SessionTakePbxEvents(CallvexSession* session, void* buffer,
                                                          int32_t capacity, int32_t* used);

#ifdef __cplusplus
}
#endif

#endif /* CALLVEX_H */
