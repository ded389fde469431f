#!/usr/bin/python
# Stand-in for ansible.windows.win_copy on a Wine prefix playing a Windows
# host: a file from the control node (the same machine) to C:\..., a folder
# when dest ends with a backslash; changed when the file was missing or
# another; nothing written in check mode.
import hashlib
import os
import shutil

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.ansible.windows.plugins.module_utils.stand_in import linux_path


def checksum(path):
    with open(path, "rb") as f:
        return hashlib.sha1(f.read()).hexdigest()


def main():
    module = AnsibleModule(argument_spec=dict(src=dict(type="path", required=True),
                                              dest=dict(type="str", required=True)),
                           supports_check_mode=True)
    src, dest = module.params["src"], module.params["dest"]
    if not os.path.isabs(src) or not os.path.isfile(src):
        module.fail_json(msg="the stand-in copies an existing file by its absolute path: %s" % src)
    if dest.endswith("\\"):
        dest += os.path.basename(src)
    target = linux_path(dest)
    wanted = checksum(src)
    if os.path.isfile(target) and checksum(target) == wanted:
        module.exit_json(changed=False, dest=dest, checksum=wanted)
    if not module.check_mode:
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copyfile(src, target)
    module.exit_json(changed=True, dest=dest, checksum=wanted)


if __name__ == "__main__":
    main()
