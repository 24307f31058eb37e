# Set-up of the escape case (run in the case's directory by run_case.sh,
# which defines build): the root, and outside it the directory outside_dir
# with a sentinel file, an empty directory and a program; inside the root,
# symbolic links to all three (one by an absolute target), a dangling link
# that points outside, and a link that stays inside. The host's absolute
# path of outside_dir is also made inside the root, with a decoy and the
# program: a DOS path written as that host path must land there.
build child || exit 1
mkdir -p root/sub root/realdir outside_dir/emptydir || exit 1
echo "sentinel: outside the root" > outside_dir/sentinel.txt
mv child.exe outside_dir/child.exe
mirror="root$PWD/outside_dir"
mkdir -p "$mirror/emptydir" && echo "decoy: inside the root" > "$mirror/sentinel.txt" || exit 1
cp outside_dir/child.exe "$mirror/child.exe"
echo data > root/data.txt
echo inner > root/realdir/inner.txt
ln -s ../outside_dir root/outdir
ln -s "$PWD/outside_dir" root/absdir
ln -s ../outside_dir/sentinel.txt root/outfile.txt
ln -s ../outside_dir/child.exe root/outchild.exe
ln -s ../outside_dir/nothing.txt root/dangling.txt
ln -s realdir root/inlink
# What the check compares afterwards: every entry outside the root with its
# type, size, mode, modification time and contents.
find outside_dir -exec stat -c '%n %F %s %a %Y' {} + | sort > outside.before
find outside_dir -type f -exec cksum {} + | sort >> outside.before
