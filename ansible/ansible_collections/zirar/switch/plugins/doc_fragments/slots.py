# -*- coding: utf-8 -*-
# The slots option of the zirar.switch modules that read slots (backup, info).
from __future__ import absolute_import, division, print_function

__metaclass__ = type


class ModuleDocFragment(object):
    DOCUMENTATION = r"""
options:
  slots:
    description: The library slots to read.
    type: list
    elements: str
    choices: [A, B, C, D]
    default: [A, B, C, D]
"""
