# -*- coding: utf-8 -*-
# Copyright: (c) 2026, ZIRAR maintenance suite developers
# GNU General Public License v3.0+ (see COPYING or https://www.gnu.org/licenses/gpl-3.0.txt)
# SPDX-License-Identifier: GPL-3.0-or-later
#
# The documentation of the options every zirar.switch module takes to reach a switch
# (their option table: CONNECTION_OPTIONS of module_utils/zvctl.py).
from __future__ import absolute_import, division, print_function

__metaclass__ = type


class ModuleDocFragment(object):
    DOCUMENTATION = r"""
options:
  host:
    description:
      - Address of the switch's maintenance service.
      - When the task does not give it, the inventory variable C(ansible_host) of the host, else the
        inventory host name.
    type: str
  port:
    description:
      - TCP port of the maintenance service.
      - When the task does not give it, the inventory variable C(ansible_port) of the host, else C(5003).
    type: int
    default: 5003
  user:
    description:
      - Maintenance user name.
      - When the task does not give it, the inventory variable C(ansible_user) of the host, else the
        user zvctl last logged in with.
    type: str
  password:
    description:
      - Password of I(user).
      - When the task does not give it, the inventory variable C(ansible_password) of the host, else
        the environment variable C(ZIRAR_SWITCH_PASSWORD).
      - Handed to zvctl in its environment, never on a command line.
    type: str
  mode:
    description: First login flavour.
    type: str
    choices: ["14", "04"]
    default: "14"
  timeout:
    description: Connect and reply timeout in seconds.
    type: float
    default: 10
  zvctl:
    description: The zvctl program; else the environment variable C(ZVCTL), else C(zvctl) on the PATH.
    type: path
  lang:
    description:
      - Language of titles and messages (C(0) Simplified Chinese, C(1) English, C(2) Traditional Chinese).
      - Failure messages keep zvctl's language-free failure code and the switch's code in any language.
    type: int
    choices: [0, 1, 2]
    default: 1
notes:
  - The modules run on the controller and reach the switch over TCP; the inventory host is the switch.
    With C(ansible_connection=local) for the switches (or C(delegate_to=localhost) on the task), the
    connection options come from the host's inventory variables where the task leaves them out.
  - All modules of the collection are in the action group C(zirar.switch.all), so
    C(module_defaults) with C(group/zirar.switch.all) sets these options once for all of them.
"""
