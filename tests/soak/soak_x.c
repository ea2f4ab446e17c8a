// What the soak needs to know of the private X server, in one call: the client windows (the
// main window, a modal one, the others) with their names and places, where the focus is, and
// whether the program still answers a window manager's ping (_NET_WM_PING) from its event loop.
//   soak_x [SECONDS]
// prints one line a window, "window ID main|modal|other X Y WIDTH HEIGHT NAME", then
// "focus ID" and "ping ok|timeout|none" (the main window is asked, else the first one; "none":
// no window or it went away meanwhile). Exits 2 when the X server cannot be reached.
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <xcb/xcb.h>

static xcb_connection_t* c;

static xcb_atom_t Atom(const char* name) {
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, (uint16_t)strlen(name), name), NULL);
  xcb_atom_t atom = reply ? reply->atom : XCB_ATOM_NONE;
  free(reply);
  return atom;
}

// The property's values (NULL when it has none); *count of them, each of 'size' bytes.
static xcb_get_property_reply_t* Property(xcb_window_t w, xcb_atom_t name, xcb_atom_t type) {
  xcb_get_property_reply_t* reply =
      xcb_get_property_reply(c, xcb_get_property(c, 0, w, name, type, 0, 4096), NULL);
  if (reply && xcb_get_property_value_length(reply) == 0) {
    free(reply);
    return NULL;
  }
  return reply;
}

static int HasAtom(xcb_window_t w, xcb_atom_t name, xcb_atom_t value) {
  xcb_get_property_reply_t* reply = Property(w, name, XCB_ATOM_ATOM);
  if (!reply) return 0;
  const xcb_atom_t* atoms = xcb_get_property_value(reply);
  int n = xcb_get_property_value_length(reply) / 4, found = 0;
  for (int i = 0; i < n; ++i) found |= atoms[i] == value;
  free(reply);
  return found;
}

static double Now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

// Sends _NET_WM_PING and waits for the answer the program sends to the root window.
static const char* Ping(xcb_window_t root, xcb_window_t window, double seconds) {
  const xcb_atom_t protocols = Atom("WM_PROTOCOLS"), ping = Atom("_NET_WM_PING");
  const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
  // A stamp of our own tells our ping's answer from the window manager's.
  const uint32_t stamp = ((uint32_t)(Now() * 1000.0) & 0x7fffffffu) | 1u;
  xcb_client_message_event_t message;
  memset(&message, 0, sizeof message);
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = protocols;
  message.data.data32[0] = ping;
  message.data.data32[1] = stamp;
  message.data.data32[2] = window;
  xcb_generic_error_t* error = xcb_request_check(
      c, xcb_send_event_checked(c, 0, window, XCB_EVENT_MASK_NO_EVENT, (const char*)&message));
  if (error) {
    free(error);
    return "none";
  }
  const double deadline = Now() + seconds;
  for (;;) {
    xcb_generic_event_t* event;
    while ((event = xcb_poll_for_event(c))) {
      const xcb_client_message_event_t* answer = (const xcb_client_message_event_t*)event;
      const int ours = (event->response_type & 0x7f) == XCB_CLIENT_MESSAGE &&
                       answer->type == protocols && answer->data.data32[0] == ping &&
                       answer->data.data32[1] == stamp;
      free(event);
      if (ours) return "ok";
    }
    if (xcb_connection_has_error(c)) return "none";
    const double left = deadline - Now();
    if (left <= 0) {
      // Gone while we waited is not a hang.
      xcb_get_geometry_reply_t* alive = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), NULL);
      free(alive);
      return alive ? "timeout" : "none";
    }
    struct pollfd fd = {xcb_get_file_descriptor(c), POLLIN, 0};
    poll(&fd, 1, (int)(left * 1000.0) + 1);
  }
}

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? atof(argv[1]) : 10.0;
  c = xcb_connect(NULL, NULL);
  if (xcb_connection_has_error(c)) return 2;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  const xcb_atom_t clients = Atom("_NET_CLIENT_LIST"), type = Atom("_NET_WM_WINDOW_TYPE"),
                   normal = Atom("_NET_WM_WINDOW_TYPE_NORMAL"), state = Atom("_NET_WM_STATE"),
                   modal = Atom("_NET_WM_STATE_MODAL"), name = Atom("_NET_WM_NAME"),
                   utf8 = Atom("UTF8_STRING");
  xcb_window_t main_window = 0, first = 0;
  xcb_get_property_reply_t* list = Property(root, clients, XCB_ATOM_WINDOW);
  const int n = list ? xcb_get_property_value_length(list) / 4 : 0;
  const xcb_window_t* windows = list ? xcb_get_property_value(list) : NULL;
  for (int i = 0; i < n; ++i) {
    const xcb_window_t w = windows[i];
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), NULL);
    if (!geometry) continue;  // gone meanwhile
    xcb_translate_coordinates_reply_t* at =
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, root, 0, 0), NULL);
    xcb_get_property_reply_t* owner = Property(w, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW);
    const char* kind = "other";
    if (HasAtom(w, state, modal)) {
      kind = "modal";
    } else if (!owner && HasAtom(w, type, normal) && !main_window) {
      kind = "main";
      main_window = w;
    }
    if (!first) first = w;
    xcb_get_property_reply_t* title = Property(w, name, utf8);
    int length = title ? xcb_get_property_value_length(title) : 0;
    char text[256] = "";
    if (length > (int)sizeof text - 1) length = sizeof text - 1;
    if (title) memcpy(text, xcb_get_property_value(title), (size_t)length);
    text[length] = 0;
    for (char* p = text; *p; ++p)
      if (*p == '\n' || *p == '\r') *p = ' ';
    printf("window 0x%x %s %d %d %d %d %s\n", w, kind, at ? at->dst_x : geometry->x,
           at ? at->dst_y : geometry->y, geometry->width, geometry->height, text);
    free(title);
    free(owner);
    free(at);
    free(geometry);
  }
  free(list);
  xcb_get_input_focus_reply_t* focus = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), NULL);
  printf("focus 0x%x\n", focus ? focus->focus : 0);
  free(focus);
  const xcb_window_t asked = main_window ? main_window : first;
  printf("ping %s\n", asked ? Ping(root, asked, seconds) : "none");
  fflush(stdout);
  xcb_disconnect(c);
  return 0;
}
