# -*- coding: utf-8 -*-
# The options every zirar.switch module takes to reach a switch through zvctl.
from __future__ import absolute_import, division, print_function

__metaclass__ = type


class ModuleDocFragment(object):
    DOCUMENTATION = r"""
options:
  host:
    description: Address of the switch's maintenance service.
    type: str
    required: true
  port:
    description: TCP port of the maintenance service.
    type: int
    default: 5003
  user:
    description: Maintenance user name (default, the one zvctl last logged in with).
    type: str
  password:
    description:
      - Password of I(user). Falls back to the environment variable C(ZIRAR_SWITCH_PASSWORD).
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
    description: Language of titles and messages (0 Simplified Chinese, 1 English, 2 Traditional Chinese).
    type: int
    choices: [0, 1, 2]
"""
